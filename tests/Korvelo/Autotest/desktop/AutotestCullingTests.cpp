#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/Autotest/desktop/AutotestRun.h"

#include <QDir>
#include <QImageReader>

#include <gtest/gtest.h>

// The self-tests of the culling controls, run by the real program: the culling keyboard
// read back from the files, clicks on the grid, and the progress line after jumps.

// Nine clicks print the selection each left, once the sheet has filled. Clicks past the
// sheet's last photo say so and the others still run, but the run fails: the sequence
// wasn't shown. An empty sheet never fills, and the wait for it runs out.
TEST_F(AutotestRun, ClickTestPrintsTheSelectionAfterEachClick)
{
    struct Row
    {
        int photos;
        QStringList lines;
        int status;
    };
    const QList<Row> rows{
        {16,
         {"click 2: selected [2]", "⇧-click 7: selected [2, 3, 4, 5, 6, 7]", "⌘-click 10: selected [2, 3, 4, 5, 6, 7, 10]",
          "⇧-click 13: selected [2, 3, 4, 5, 6, 7, 10, 11, 12, 13]", "click 4: selected [4]",
          "⇧-click 1: selected [1, 2, 3, 4]", "⌘-click 6: selected [1, 2, 3, 4, 6]", "⌘-click 6: selected [1, 2, 3, 4]",
          "⇧-click 8: selected [1, 2, 3, 4, 5, 6, 7, 8]"},
         0},
        {9,
         {"click 2: selected [2]", "⇧-click 7: selected [2, 3, 4, 5, 6, 7]", "no item 10", "no item 13",
          "click 4: selected [4]", "⇧-click 1: selected [1, 2, 3, 4]", "⌘-click 6: selected [1, 2, 3, 4, 6]",
          "⌘-click 6: selected [1, 2, 3, 4]", "⇧-click 8: selected [1, 2, 3, 4, 5, 6, 7, 8]"},
         1},
        {0, {"TIMED OUT waiting for the sheet to fill"}, 1},
    };
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("5"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.photos);
        const Answer answer =
            launch({QStringLiteral("--clicktest"), folderOf(row.photos, QStringLiteral("Clicks %1").arg(row.photos))});
        EXPECT_EQ(answer.lines, row.lines);
        EXPECT_EQ(answer.status, row.status) << answer.errors.toStdString();
    }
}

// The culling keyboard's ratings, tags and colour classes as another program reads them
// from the files, and pictures of the grid and the loupe.
TEST_F(AutotestRun, KeyTestPrintsWhatTheKeysWroteIntoTheFiles)
{
    const QDir docs(QDir(run.home()).filePath(QStringLiteral("docs")));
    ASSERT_TRUE(docs.mkpath(QStringLiteral(".")));
    const Answer answer = launch({QStringLiteral("--keytest"), folderOf(6)});
    EXPECT_EQ(answer.lines.join(u'\n').toStdString(), QStringList({
                                "IMG_0001.JPG: rating 3, colour class 0, tagged true",
                                "IMG_0002.JPG: rating 5, colour class 2, tagged false",
                                "IMG_0003.JPG: rating 0, colour class 0, tagged false",
                                "IMG_0004.JPG: rating 0, colour class 5, tagged false",
                                "IMG_0005.JPG: rating 2, colour class 0, tagged true",
                                "IMG_0006.JPG: rating 2, colour class 0, tagged true",
                                "saved grid.png (cached display)",
                                "saved loupe.png",
                                "window done",
                            }).join(u'\n').toStdString());
    for (const char *picture : {"grid.png", "loupe.png"})
        EXPECT_EQ(QImageReader(docs.filePath(picture)).format(), "png") << picture;
    EXPECT_EQ(answer.status, 0) << answer.errors.toStdString();
}

// Too small a sheet for a test says so and fails the run, leaving the files untouched.
TEST_F(AutotestRun, SheetsTooSmallForATestFail)
{
    struct Row
    {
        const char *option;
        int photos;
        QStringList lines;
    };
    const QList<Row> rows{
        {"--keytest", 5, {"need 6+ photos"}},
        {"--jumptest", 30, {"opened Small 30: 30 photos, subfolders false", "needs 30+ photos"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.option);
        const QString folder = folderOf(row.photos, QStringLiteral("Small %1").arg(row.photos));
        const Answer answer = launch({QString::fromLatin1(row.option), folder});
        EXPECT_EQ(answer.lines, row.lines);
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), row.photos) << "no sidecar written";
    }
}

// The progress line after a pace of sixteen moves and jumps to both ends; the settings are
// as they were before the run.
TEST_F(AutotestRun, JumpTestPrintsTheProgressLineAndPutsTheSettingsBack)
{
    {
        Defaults settings(run.settingsFile());
        settings.setValue(QStringLiteral("previewFullView"), true);
        settings.setValue(QStringLiteral("thumbSize"), 180);
        settings.sync();
    }
    const QVariantMap before = Defaults(run.settingsFile()).snapshot();
    const Answer answer = launch({QStringLiteral("--jumptest"), folderOf(31)});
    const QString all = answer.lines.join(u'\n');
    ASSERT_EQ(answer.lines.size(), 5) << all.toStdString();
    EXPECT_EQ(answer.lines[0], QStringLiteral("opened Gala: 31 photos, subfolders false"));
    const QStringList patterns{
        QStringLiteral(R"(culled to 16, 5 s each: 16 of 31 · about .+ left)"),
        QStringLiteral(R"(End: 31 of 31\b.*)"),
        QStringLiteral(R"(Home: 1 of 31\b.*)"),
        QStringLiteral(R"(End, then →: 31 of 31\b.*)"),
    };
    for (int i = 0; i < patterns.size(); ++i)
        EXPECT_EQ(matching({answer.lines[i + 1]}, patterns[i]).size(), 1) << answer.lines[i + 1].toStdString();
    EXPECT_EQ(answer.status, 0) << answer.errors.toStdString();
    EXPECT_EQ(Defaults(run.settingsFile()).snapshot(), before);
}
