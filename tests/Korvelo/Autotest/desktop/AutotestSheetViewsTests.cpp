#include "KorveloCore/Metadata/XMP.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/Autotest/desktop/AutotestRun.h"

#include <QDir>
#include <QImageReader>

#include <gtest/gtest.h>

// The self-tests of the sheet's views, run by the real program: the navigator watching
// folders come and go, the preview's progress line, the sheet's magnifier and its filters.

namespace {

bool isPng(const QString &path)
{
    return QImageReader(path).format() == "png";
}

} // namespace

// Folders made under the test folder show in the navigator, also one made while its row
// was closed, and all leave it once removed; nothing of the run is left on disk.
TEST_F(AutotestRun, NavTestSeesFoldersComeAndGo)
{
    const QString folder = folderOf(1);
    const Answer answer = launch({QStringLiteral("--navtest"), folder});
    const QString all = answer.lines.join(u'\n');
    EXPECT_EQ(answer.lines.value(0), QStringLiteral("open: []")) << all.toStdString();
    QStringList made{QStringLiteral("KV-navtest-13")};
    for (int pass = 1; pass <= 5; ++pass)
        made.append(QStringLiteral("KV-navtest-s%1").arg(pass));
    for (const QString &name : made)
        EXPECT_EQ(matching(answer.lines, name + QStringLiteral(R"( shown \d+ ms after it was made)")).size(), 1)
            << name.toStdString() << "\n" << all.toStdString();
    // What the reopened row shows at once; the wait after it times the new folder.
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(closed while made, then opened: at once \[.*"KV-navtest-s5".*\])")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(KV-navtest-14 shown \d+ ms after it was made)")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(answer.lines.value(answer.lines.size() - 1), QStringLiteral("after removing them: gone")) << all.toStdString();
    EXPECT_EQ(answer.status, 0) << all.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// The full view at the first, a third of the way and the last photo: the progress line
// says where the loupe is, and the panels and settings come back after.
TEST_F(AutotestRun, ProgressTestChecksTheLineAndRestoresTheLayout)
{
    struct Row
    {
        int photos;
        QList<int> shown;
    };
    const QList<Row> rows{{3, {1, 2, 3}}, {10, {1, 4, 10}}};
    {
        Defaults settings(run.settingsFile());
        settings.setValue(QStringLiteral("previewFullView"), false);
        settings.setValue(QStringLiteral("thumbSize"), 180);
        settings.sync();
    }
    const QVariantMap before = Defaults(run.settingsFile()).snapshot();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.photos);
        const QString out = files.filePath(QStringLiteral("Progress out %1").arg(row.photos));
        QDir().mkpath(out);
        const Answer answer = launch(
            {QStringLiteral("--progresstest"), folderOf(row.photos, QStringLiteral("Progress %1").arg(row.photos)), out});
        const QString all = answer.lines.join(u'\n');
        for (int number : row.shown) {
            const QString pattern = QStringLiteral(R"(at %1 of %2: bar says "%1 of %2.*" \(right\), shown true, bar \d+ pt, )"
                                                   R"(picture from y=\d+\.\d+)")
                                        .arg(number)
                                        .arg(row.photos);
            EXPECT_EQ(matching(answer.lines, pattern).size(), 1) << pattern.toStdString() << "\n" << all.toStdString();
            EXPECT_TRUE(isPng(QDir(out).filePath(QStringLiteral("progress-%1.png").arg(number)))) << number;
        }
        EXPECT_EQ(matching(answer.lines, QStringLiteral(R"(Restore: bar shown true at x=\d+\.\d+ w=\d+\.\d+, picture from y=\d+\.\d+)")).size(), 1)
            << all.toStdString();
        EXPECT_TRUE(isPng(QDir(out).filePath(QStringLiteral("progress-restore.png"))));
        EXPECT_EQ(answer.status, 0) << all.toStdString();
        EXPECT_EQ(Defaults(run.settingsFile()).snapshot(), before);
    }
    const Answer small = launch({QStringLiteral("--progresstest"), folderOf(2, QStringLiteral("Two")), files.path()});
    EXPECT_EQ(small.lines, QStringList{QStringLiteral("needs 3+ photos")});
    EXPECT_EQ(small.status, 1);
}

// The sheet's magnifier pressed, dragged and let go, a picture of each stage.
TEST_F(AutotestRun, SheetLoupeTestWritesAPictureOfEachStage)
{
    const QString out = files.filePath(QStringLiteral("Loupe out"));
    QDir().mkpath(out);
    const Answer answer = launch({QStringLiteral("--sheetloupetest"), folderOf(6), out});
    EXPECT_EQ(answer.lines, QStringList({"saved sheetloupe-1.png", "saved sheetloupe-2.png", "saved sheetloupe-3.png"}));
    for (const char *name : {"sheetloupe-1.png", "sheetloupe-2.png", "sheetloupe-3.png"})
        EXPECT_TRUE(isPng(QDir(out).filePath(name))) << name;
    EXPECT_EQ(answer.status, 0) << answer.errors.toStdString();
}

// The lock filter's buttons light and let go as clicked, and the sheet shows the locked
// photos, the unlocked ones, or all.
TEST_F(AutotestRun, LockFilterTestPrintsTheStatusAfterEachClick)
{
    const QString folder = files.filePath(QStringLiteral("Locks"));
    QDir().mkpath(folder);
    // The even photos are locked.
    for (int i = 1; i <= 4; ++i) {
        const QString packet = QString::fromUtf8(Fixtures::xmpPacket({.rating = 1}));
        Fixtures::writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                            {.xmp = (i % 2 == 0 ? XMP::withLocked(packet) : packet).toUtf8()});
    }
    const QString out = files.filePath(QStringLiteral("Locks out"));
    QDir().mkpath(out);
    const Answer answer = launch({QStringLiteral("--lockfiltertest"), folder, out});
    const QString all = answer.lines.join(u'\n');
    const QString every = QStringLiteral("IMG_0001.JPG IMG_0002.JPG IMG_0003.JPG IMG_0004.JPG");
    const QString locked = QStringLiteral("IMG_0002.JPG IMG_0004.JPG");
    const QString unlocked = QStringLiteral("IMG_0001.JPG IMG_0003.JPG");
    const QList<std::pair<QString, QString>> expected{
        {"opened", "grey, crossed grey]  " + every},        {"key", "lit, crossed grey]  " + locked},
        {"crossed key", "grey, crossed lit]  " + unlocked}, {"crossed key again", "grey, crossed grey]  " + every},
        {"key", "lit, crossed grey]  " + locked},           {"key again", "grey, crossed grey]  " + every},
    };
    ASSERT_EQ(answer.lines.size(), expected.size()) << all.toStdString();
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(answer.lines[i].startsWith(expected[i].first + QStringLiteral(": "))) << answer.lines[i].toStdString();
        EXPECT_TRUE(answer.lines[i].endsWith(QStringLiteral("  [key ") + expected[i].second)) << answer.lines[i].toStdString();
    }
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(isPng(QDir(out).filePath(QStringLiteral("key-%1.png").arg(i)))) << i;
    EXPECT_EQ(answer.status, 0) << all.toStdString();
}

// Stacks and single photos picked, a star filter in stacks and one by one: the status
// after each step.
TEST_F(AutotestRun, StackTestWalksSelectionsAndFilters)
{
    const QString folder = burstsFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    const QString out = files.filePath(QStringLiteral("Stacks out"));
    QDir().mkpath(out);
    const Answer answer = launch({QStringLiteral("--stacktest"), folder, out});
    const QString all = answer.lines.join(u'\n');
    const QStringList labels{"stacked:            ", "members: 4 (2 stacks of 2+, 2 singles)", "one stack picked:   ",
                             "one single picked:  ", "two stacks picked:  ", "stack + single:     ",
                             "stacks + single:    ", "1 star filter:      ", "saved filtered.png (cached display)",
                             "In Stacks, filtered: ", "One by One again:   ", "filter cleared:     "};
    ASSERT_EQ(answer.lines.size(), labels.size()) << all.toStdString();
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_TRUE(answer.lines[i].startsWith(labels[i])) << answer.lines[i].toStdString();
    EXPECT_TRUE(answer.lines[0].endsWith(QStringLiteral("   [switch: In Stacks]"))) << all.toStdString();
    EXPECT_TRUE(isPng(QDir(out).filePath(QStringLiteral("filtered.png"))));
    EXPECT_EQ(answer.status, 0) << all.toStdString();
}
