#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/Autotest/desktop/AutotestRun.h"

#include <QDir>

#include <gtest/gtest.h>

// The real program's self-test of a folder's opening, as a script runs it: the lines it
// prints and the status it ends with.

// A folder of photos opens, its loupe shows the first one, and the run passes, leaving the
// tabs the photographer's last session saved as they were.
TEST_F(AutotestRun, OpensTheFolderTimesItAndPasses)
{
    const QStringList session{QStringLiteral("/home/ana/Jobs/Wedding")};
    {
        Defaults settings(run.settingsFile());
        settings.setValue(QStringLiteral("sessionTabs"), session);
        settings.sync();
    }
    run.setVariable(QStringLiteral("KV_HOLD"), QStringLiteral("50:20"));
    const Answer answer = launch({QStringLiteral("--autotest"), folderOf(40)});
    const QString all = answer.lines.join(u'\n');
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(open folder \(40 photos, sidecars read\): \d+\.\d\d s)")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(preview window opened in \d+ ms)")).size(), 1) << all.toStdString();
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(first loupe image: \d+ ms after opening)")).size(), 1)
        << all.toStdString();
    const QStringList holds = matching(answer.lines, QStringLiteral(R"(hold → at 50/s for 20 frames \(\d+\.\d actual/s\): .*)"));
    ASSERT_EQ(holds.size(), 1) << all.toStdString();
    EXPECT_EQ(holdTotal(holds[0]), 20);
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(grid: (\d+)/\1 tiles on screen showing pictures in \d+ ms \(cold, far end of folder\); )"
                                                    R"(first tile IMG_\d{4}\.JPG at \{\{-?\d+, -?\d+\}, \{\d+, \d+\}\})")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(answer.status, 0) << all.toStdString();
    EXPECT_EQ(Defaults(run.settingsFile()).stringListValue(QStringLiteral("sessionTabs")), session);
}

// With stacks, zooms and patterns asked for: the holds, the zooms into two photos with what
// they cost in memory, the holds through the largest burst and the far end of the grid.
TEST_F(AutotestRun, MeasuresHoldsZoomsStacksAndTheGrid)
{
    const QString folder = burstsFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    run.setVariable(QStringLiteral("KV_HOLD"), QStringLiteral("40:12"));
    run.setVariable(QStringLiteral("KV_ZOOM"), QStringLiteral("2"));
    run.setVariable(QStringLiteral("KV_PATTERN"), QStringLiteral("1"));
    const Answer answer = launch({QStringLiteral("--autotest"), folder, QStringLiteral("--stacked")});
    const QString all = answer.lines.join(u'\n');

    const QStringList holds = matching(answer.lines, QStringLiteral(R"(hold → at 40/s for 12 frames .*)"));
    ASSERT_EQ(holds.size(), 1) << all.toStdString();
    EXPECT_EQ(holdTotal(holds[0]), 12);
    // Each pattern has a letter for every frame of its hold.
    const QStringList patterns = matching(answer.lines, QStringLiteral(R"(  frames: ([Ftp.]*)  \(member now \d+\))"));
    ASSERT_EQ(patterns.size(), 5) << all.toStdString();
    EXPECT_EQ(patterns[0].indexOf(QStringLiteral("  (member")) - QStringLiteral("  frames: ").size(), 12);

    // Two zooms, each reaching the photo's final picture at its full 800 pixels.
    const qsizetype zoom = answer.lines.indexOf(matching(answer.lines, QStringLiteral("zoom: .*")).value(0));
    ASSERT_GE(zoom, 0) << all.toStdString();
    const QString zoomLine = QStringLiteral(R"(IMG_\d{4}\.JPG  sensor 800  shown 800  embedded \d+ ms  final \d+ ms)");
    EXPECT_EQ(matching({answer.lines[zoom].mid(6), answer.lines.value(zoom + 1).mid(6)}, zoomLine).size(), 2)
        << all.toStdString();
    EXPECT_TRUE(answer.lines.value(zoom + 1).startsWith(QStringLiteral("      IMG_")));
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(zoomed hold → at (11|25)/s for 100 frames .*)")).size(), 2);
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(memory before zoomed holds: \d+ MB)")).size(), 1);
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(memory after 100 zoomed frames: \d+ MB, zoomed now: yes)")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(memory after 200 zoomed frames: \d+ MB; last frame IMG_\d{4}\.JPG shown at 800 px)")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(memory after closing the Preview: \d+ MB)")).size(), 1);

    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(stacks ready \d+\.\d\d s after opening)")).size(), 1);
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(stacks: 10 photos → 4 stacks \(largest 5\), ready \d+\.\d s after opening \(waited \d+\.\d s here\))")).size(), 1)
        << all.toStdString();
    const QStringList stackHolds = matching(answer.lines, QStringLiteral(R"(hold ↓ in a 5-frame stack at (11|25)/s for 4 frames .*)"));
    ASSERT_EQ(stackHolds.size(), 2) << all.toStdString();
    for (const QString &line : stackHolds)
        EXPECT_EQ(holdTotal(line), 4);
    // Cycling through the burst ends on its last frame.
    EXPECT_TRUE(patterns.value(4).endsWith(QStringLiteral("(member now 4)"))) << all.toStdString();
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(grid: (\d+)/\1 tiles on screen showing pictures in \d+ ms .*)")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(answer.status, 0) << all.toStdString();
}

// How a run that can't pass ends: a wait that runs out, an option short of its arguments,
// the cards an off-date run needs.
TEST_F(AutotestRun, ARunThatCannotPassSaysWhyAndFails)
{
    struct Row
    {
        const char *name;
        QStringList arguments;
        QString waitLimit;
        QString line;
        QString error;
        int status;
    };
    const QString empty = files.filePath(QStringLiteral("Empty"));
    QDir().mkpath(empty);
    const QList<Row> rows{
        {"an-empty-folder-times-out", {QStringLiteral("--autotest"), empty}, QStringLiteral("5"),
         QStringLiteral("TIMED OUT waiting for the first loupe image"), QString(), 1},
        {"a-folder-that-is-not-there-times-out-too", {QStringLiteral("--autotest"), files.filePath("Gone")},
         QStringLiteral("1"), QStringLiteral("TIMED OUT waiting for the first loupe image"), QString(), 1},
        {"a-drop-short-of-its-names", {QStringLiteral("--droptest"), "a", "b", "c"}, QString(), QString(),
         QStringLiteral("usage: korvelo --droptest FOLDER DEST MODE NAME…"), 2},
        {"an-off-date-run-short-of-its-cards", {QStringLiteral("--offdatetest"), empty, empty}, QString(), QString(),
         QStringLiteral("usage: korvelo --offdatetest ROOT OUT CARD…"), 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), row.waitLimit);
        const Answer answer = launch(row.arguments);
        if (!row.line.isEmpty()) {
            EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(open folder \(0 photos, sidecars read\): \d+\.\d\d s)")).size(), 1);
            EXPECT_TRUE(answer.lines.contains(row.line)) << answer.lines.join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(answer.lines.isEmpty()) << answer.lines.join(u'\n').toStdString();
        }
        if (!row.error.isEmpty()) {
            EXPECT_TRUE(answer.errors.contains(row.error)) << answer.errors.toStdString();
        }
        EXPECT_EQ(answer.status, row.status);
    }
}
