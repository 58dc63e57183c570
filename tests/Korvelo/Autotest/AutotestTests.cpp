#include "Korvelo/Autotest/Autotest.h"

#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/PreviewWindow/PreviewProgress.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QImageReader>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A run on a real main window controller whose end is recorded instead of quitting, and
// whose printed lines are read back.
class AutotestSteps : public testing::Test
{
protected:
    void SetUp() override
    {
        test.quit = [this](int status) { ended = status; };
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        if (!read)
            testing::internal::GetCapturedStdout();
    }

    QStringList printed()
    {
        read = true;
        return QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
    }

    MainController main;
    QTemporaryDir files;
    Autotest test{main, files.path(), false};
    std::optional<int> ended;
    bool read = false;
};

// A sheet of plain cells, enough for the grid to lay out and hit-test.
class PlainSheet : public GridDataSource
{
public:
    int numberOfItems() const override { return 12; }
    void fillCell(int item, PMCellView &cell) override { cell.name = QStringLiteral("IMG_%1.JPG").arg(item); }
    QPixmap thumbnail(int) override { return {}; }
};

// A grid whose plain click adds the clicked cell to the selection instead of selecting it
// alone: the fault the click test is there to show.
class AddingGrid : public GridView
{
protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->modifiers() != Qt::NoModifier) {
            GridView::mousePressEvent(event);
            return;
        }
        if (const std::optional<int> item = itemAt(event->position().toPoint())) {
            const QList<int> selected = selectedItems();
            QSet<int> selection(selected.cbegin(), selected.cend());
            selection.insert(*item);
            setSelection(selection);
        }
    }
};

} // namespace

// The folder of a project as a run lists it: hidden entries at its top left out, hidden
// files deeper down kept, sorted, with " › " between the parts.
TEST(Autotest, TreeListsTheProjectFolder)
{
    struct Row
    {
        const char *name;
        QStringList files;
        QString listing;
    };
    const QList<Row> rows{
        {"only-the-project-file", {".korvelo-project.json"}, QString()},
        {"nested-and-sorted",
         {".korvelo-project.json", "RAWS/Day 1/B.CR3", "RAWS/Day 1/A.CR3", "FINALS/x.jpg", ".kv-partial-1/y.jpg"},
         QStringLiteral("    FINALS\n    FINALS › x.jpg\n    RAWS\n    RAWS › Day 1\n    RAWS › Day 1 › A.CR3\n"
                        "    RAWS › Day 1 › B.CR3")},
        {"a-hidden-file-deeper-down-stays", {"RAWS/.DS_Store"}, QStringLiteral("    RAWS\n    RAWS › .DS_Store")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        for (const QString &file : row.files)
            TestFiles::put(folder.filePath(file), "x");
        Project project;
        project.folder = folder.path();
        EXPECT_EQ(Autotest::tree(project), row.listing);
    }
}

// "KV_WAIT_LIMIT" shortens the standard limit only when it is a positive number of seconds.
TEST(Autotest, WaitLimitReadsPositiveSecondsElseTenMinutes)
{
    struct Row
    {
        const char *setting;
        std::chrono::milliseconds limit;
    };
    const QList<Row> rows{
        {"5", 5s}, {"0.5", 500ms}, {" 30 ", 30s}, {"", 10min}, {"0", 10min}, {"-3", 10min}, {"soon", 10min},
        {"nan", 10min}, {"inf", 10min}, {"1e30", 10min},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.setting);
        EXPECT_EQ(Autotest::waitLimit(row.setting), row.limit);
    }
}

// The live request sheet's model as a run renders it: three photos, the request after the
// last, adding to it as when the photographer flips the switch.
TEST(Autotest, LiveRequestModelFollowsTheLastRequest)
{
    LiveRequests::Request last;
    last.number = 7;
    last.name = QStringLiteral("Speeches");
    for (const bool addToLast : {false, true}) {
        SCOPED_TRACE(addToLast);
        const LiveRequestModel model = Autotest::liveRequestModel(last, QStringLiteral("First dance"), addToLast);
        EXPECT_EQ(model.count, 3);
        EXPECT_EQ(model.last, last);
        EXPECT_EQ(model.next, 8);
        EXPECT_EQ(model.name, QStringLiteral("First dance"));
        EXPECT_EQ(model.addToLast(), addToLast);
    }
}

// A picture is announced only once its file is written; one that can't be written fails
// the run.
TEST_F(AutotestSteps, SnapshotsAreAnnouncedOnlyWhenWritten)
{
    TmpfsMount drive(4 * 1024 * 1024);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    main.window()->resize(1400, 900);
    const QSize pixels = main.window()->size() * main.window()->devicePixelRatioF();
    test.snapshot(drive.filePath(QStringLiteral("grid.png")), false);
    test.snapshot(drive.filePath(QStringLiteral("layers.png")), true);
    ASSERT_TRUE(drive.remountReadOnly()) << drive.reason().toStdString();
    test.snapshot(drive.filePath(QStringLiteral("refused.png")), false);
    test.finish();

    EXPECT_EQ(printed(), QStringList({QStringLiteral("saved grid.png (cached display)"), QStringLiteral("saved layers.png"),
                                      QStringLiteral("snapshot: couldn't write ") + drive.filePath("refused.png")}));
    for (const char *name : {"grid.png", "layers.png"}) {
        QImageReader picture(drive.filePath(name));
        EXPECT_EQ(picture.format(), "png") << name;
        EXPECT_EQ(picture.size(), pixels) << name;
    }
    EXPECT_FALSE(QFile::exists(drive.filePath(QStringLiteral("refused.png"))));
    EXPECT_EQ(ended, 1);
}

TEST_F(AutotestSteps, SnapshotOfAMissingSheetFailsTheRun)
{
    test.snapshotSheet(files.filePath(QStringLiteral("sheet.png")));
    test.finish();
    EXPECT_EQ(printed(), QStringList{QStringLiteral("no sheet")});
    EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("sheet.png"))));
    EXPECT_EQ(ended, 1);
}

TEST_F(AutotestSteps, BarPrintsTheProgressLine)
{
    main.preview()->progress()->set(3, 40, std::nullopt);
    test.bar(QStringLiteral("End"));
    EXPECT_EQ(printed(), QStringList{QStringLiteral("End: 3 of 40")});
}

// However the run ends, settings it kept are as they were.
TEST_F(AutotestSteps, KeptSettingsArePutBackAtTheEnd)
{
    Defaults &settings = Defaults::standard();
    settings.setValue(QStringLiteral("startupOperation"), QStringLiteral("restore"));
    settings.remove(QStringLiteral("seqn"));
    test.keepSettings();
    settings.setValue(QStringLiteral("startupOperation"), QStringLiteral("empty"));
    settings.setValue(QStringLiteral("seqn"), QStringLiteral("0042"));
    test.finding(QStringLiteral("WRONG"));
    test.finish();
    EXPECT_EQ(settings.stringValue(QStringLiteral("startupOperation")), QStringLiteral("restore"));
    EXPECT_FALSE(settings.contains(QStringLiteral("seqn")));
    EXPECT_EQ(ended, 1);
}

// An empty queue ends the run with its line, from a later check, not within the call.
TEST_F(AutotestSteps, QuitWhenBackedUpEndsOnceTheQueueIsEmpty)
{
    BackupQueue::setShared(BackupQueue::create(files.filePath(QStringLiteral("pending.txt"))));
    test.quitWhenBackedUp(QStringLiteral("rating"));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(Wait::until([this] { return ended.has_value(); }));
    EXPECT_EQ(printed(), QStringList{QStringLiteral("rating done; backup queue empty")});
    EXPECT_EQ(ended, 0);
}

// A copy waiting for a drive that is not plugged in never drains: the wait runs out and
// the run fails.
TEST_F(AutotestSteps, QuitWhenBackedUpTimesOutOnAnUnpluggedDrive)
{
    // A drive remembered for its folder and not mounted since, through the volumes layer.
    const QString drive = QDir(QDir::tempPath()).canonicalPath() + QStringLiteral("/kv-absent-")
                          + QUuid::createUuid().toString(QUuid::Id128).left(8);
    Volumes &volumes = Volumes::shared();
    QList<MountTable::Entry> plugged = volumes.mounts();
    plugged.append(fakeMount(drive, QStringLiteral("exfat")));
    volumes.setFakeMounts(plugged);
    volumes.rememberDriveOf(drive + QStringLiteral("/Backups"));
    volumes.useRealMounts();

    const QString source = files.filePath(QStringLiteral("IMG_0001.JPG"));
    TestFiles::put(source, QByteArray(6'000'000, 'x'));
    // Over 5,000,000 bytes: a photo's copy, which the queue counts as waiting.
    const BackupJob job(source, drive + QStringLiteral("/Backups/IMG_0001.JPG"), std::nullopt, std::nullopt, 6'000'000);
    const std::shared_ptr<BackupQueue> queue = BackupQueue::create(files.filePath(QStringLiteral("pending.txt")));
    BackupQueue::setShared(queue);
    queue->add({job});
    ASSERT_EQ(queue->waiting().files, 1);

    qputenv("KV_WAIT_LIMIT", "2.5");
    test.quitWhenBackedUp(QStringLiteral("rating"));
    qunsetenv("KV_WAIT_LIMIT");
    EXPECT_TRUE(Wait::until([this] { return ended.has_value(); }, 20s));
    EXPECT_EQ(printed(), QStringList{QStringLiteral("TIMED OUT waiting for the backup queue to empty")});
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(queue->waiting().files, 1);
    QDir(drive).removeRecursively();
}

// A wait up to its own limit hands on whether its condition held, late or never, and the
// run goes on either way: no finding, no end.
TEST_F(AutotestSteps, AWaitUpToItsLimitSaysWhetherItHeldAndTheRunGoesOn)
{
    struct Row
    {
        const char *name;
        int holdsFromCheck; // 0: never
    };
    for (const Row &row : {Row{"at-once", 1}, Row{"later", 3}, Row{"never", 0}}) {
        SCOPED_TRACE(row.name);
        int checks = 0;
        std::optional<bool> heard;
        test.waitUpTo(
            std::chrono::milliseconds(400), {0ms, 20ms},
            [&] { return ++checks >= row.holdsFromCheck && row.holdsFromCheck > 0; }, [&](bool held) { heard = held; });
        EXPECT_TRUE(Wait::until([&] { return heard.has_value(); }));
        EXPECT_EQ(heard, row.holdsFromCheck > 0);
    }
    EXPECT_FALSE(ended);
    EXPECT_FALSE(test.hasFindings());
    EXPECT_EQ(printed(), QStringList());
}

// A sheet that already holds photos goes on within the call; one that never fills ends the
// run when the wait runs out.
TEST_F(AutotestSteps, WhenOpenGoesOnOnceTheSheetHoldsPhotos)
{
    Fixtures::writeJpeg(files.path(), QStringLiteral("IMG_0001.JPG"));
    main.setLibrary(Library::make({files.path()}, false));
    std::shared_ptr<Library> handed;
    test.whenOpen([&handed](const std::shared_ptr<Library> &library) { handed = library; });
    EXPECT_EQ(handed, main.library());
    ASSERT_TRUE(handed);

    QTemporaryDir empty;
    main.setLibrary(Library::make({empty.path()}, false));
    handed.reset();
    qputenv("KV_WAIT_LIMIT", "1");
    test.whenOpen([&handed](const std::shared_ptr<Library> &library) { handed = library; });
    qunsetenv("KV_WAIT_LIMIT");
    EXPECT_TRUE(Wait::until([this] { return ended.has_value(); }));
    EXPECT_FALSE(handed);
    EXPECT_EQ(printed(), QStringList{QStringLiteral("TIMED OUT waiting for the sheet to show photos")});
    EXPECT_EQ(ended, 1);
}

// "KV_HOLD" gives one hold only as a rate above 0 and a whole number of frames; anything
// else leaves the standard holds.
TEST(Autotest, HoldSettingReadsRateAndFramesElseNone)
{
    struct Row
    {
        const char *setting;
        std::optional<std::pair<double, int>> hold;
    };
    const QList<Row> rows{
        {"50:20", std::pair{50.0, 20}}, {"12.5:3", std::pair{12.5, 3}}, {"::50::0:", std::pair{50.0, 0}},
        {"50", std::nullopt},          {"x:20", std::nullopt},         {"0:20", std::nullopt},
        {"-5:20", std::nullopt},       {"50:-1", std::nullopt},        {"50:2.5", std::nullopt},
        {"50:20:1", std::nullopt},     {"inf:20", std::nullopt},       {"", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.setting);
        const std::optional<Autotest::HoldRate> read = Autotest::holdSetting(row.setting);
        ASSERT_EQ(read.has_value(), row.hold.has_value());
        if (read) {
            EXPECT_EQ(read->hz, row.hold->first);
            EXPECT_EQ(read->frames, row.hold->second);
        }
    }
}

// "KV_ZOOM" zooms only into a whole number of photos above 0.
TEST(Autotest, ZoomSettingIsAWholeNumberAboveZeroElseNoZoom)
{
    const QList<std::pair<const char *, int>> rows{{"2", 2}, {"0", 0}, {"-3", 0}, {"two", 0}, {"1.5", 0}, {"", 0}};
    for (const auto &[setting, zooms] : rows)
        EXPECT_EQ(Autotest::zoomSetting(setting), zooms) << setting;
}

// Memory in millions of bytes, as a machine's "MB" means.
TEST(Autotest, MemoryIsPrintedInMillionsOfBytes)
{
    EXPECT_EQ(Autotest::memoryText(2'400'000'000), QStringLiteral("2400 MB"));
    EXPECT_EQ(Autotest::memoryText(1'499'999), QStringLiteral("1 MB"));
    EXPECT_EQ(Autotest::memoryText(std::nullopt), QStringLiteral("-1 MB"));
}

// A hold makes its steps, samples the loupe on the tick after each, and counts what it saw;
// a hold of no frames ends on its first tick with nothing counted.
TEST_F(AutotestSteps, HoldStepsAndCountsEachFrame)
{
    int steps = 0;
    bool over = false;
    qputenv("KV_PATTERN", "1");
    test.hold({200, 4}, QStringLiteral("hold \u2192"), [&steps] { ++steps; }, [&] {
        test.hold({200, 0}, QStringLiteral("empty"), [&steps] { ++steps; }, [&over] { over = true; });
    });
    EXPECT_TRUE(Wait::until([&over] { return over; }));
    qunsetenv("KV_PATTERN");
    const QStringList lines = printed();
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    // The loupe never got a picture: every sample is a blank.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("hold \u2192 at 200/s for 4 frames (")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("actual/s): full 0, thumbnail 0, previous frame 0, blank 4")));
    EXPECT_EQ(lines[1], QStringLiteral("  frames: ....  (member now 0)"));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("full 0, thumbnail 0, previous frame 0, blank 0")));
    EXPECT_EQ(lines[3], QStringLiteral("  frames:   (member now 0)"));
    EXPECT_EQ(steps, 4);
}

// The click step reports what the grid did: a sound grid's clicks print their selections;
// a plain click that leaves more than the clicked cell selected is a finding, not mended,
// and so is a click on a cell the sheet doesn't have.
TEST_F(AutotestSteps, ClickPrintsWhatTheGridSelected)
{
    PlainSheet sheet;
    const auto shown = [&sheet](GridView &grid) {
        grid.setDataSource(&sheet);
        grid.resize(1000 + grid.verticalScrollBar()->sizeHint().width(), 700);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.fitCells();
    };
    const auto clicked = [this](GridView &grid) {
        test.click(grid, 2, Qt::NoModifier);
        test.click(grid, 5, Qt::ShiftModifier);
        test.click(grid, 3, Qt::NoModifier);
    };
    GridView sound;
    shown(sound);
    clicked(sound);
    EXPECT_FALSE(test.hasFindings());
    test.click(sound, 20, Qt::NoModifier);
    EXPECT_TRUE(test.hasFindings());
    AddingGrid adding;
    shown(adding);
    clicked(adding);
    test.finish();
    EXPECT_EQ(printed(), QStringList({"click 2: selected [2]", "⇧-click 5: selected [2, 3, 4, 5]", "click 3: selected [3]",
                                      "no item 20", "click 2: selected [2]", "⇧-click 5: selected [2, 3, 4, 5]",
                                      "click 3: selected [2, 3, 4, 5] WRONG"}));
    EXPECT_EQ(ended, 1);
}
