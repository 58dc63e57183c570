// Live requests as a photographer meets them on a real X server: an event project and its
// backup on drives of their own, photos chosen in the sheet or shown in the loupe, the
// sheet over the window that has the keys, and the copies, record, folder and Lightroom
// job read back from the disk.
#include "Korvelo/Selects/LiveRequests/LiveRequestCommand.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/Selects/LiveRequests/LiveRequestView.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Selects/LiveRequestSend.h"
#include "KorveloCore/Selects/ProjectSelects.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The second and third photos of the card are one stack; every other photo stands alone.
QList<QList<int>> secondAndThirdStacked(const QList<std::optional<Fingerprints::Entry>> &entries)
{
    // Looks at positions only, not at the entries: five photos give {0}, {1, 2}, {3}, {4}. Photo 2
    // can rely on last() because photos 0 and 1 have each opened a group by then.
    QList<QList<int>> stacks;
    for (int photo = 0; photo < int(entries.size()); ++photo) {
        if (photo == 2)
            stacks.last().append(photo);
        else
            stacks.append(QList<int>{photo});
    }
    return stacks;
}

// Each test gets its own pair of mounted drives, a saved project, a backup queue and a whole main
// window. A test fills the card with showSheet(), sets the plug-in's report with lightroomSeen(),
// runs the command and presses Send through send(), then reads the results back from the disk.
class LiveRequestDesktop : public testing::Test
{
protected:
    void SetUp() override
    {
        // Where the drives can't be mounted the test is skipped with the reasons. TearDown still
        // runs after a skip here, with no queue made yet.
        if (!projectDrive.isMounted() || !backupDrive.isMounted())
            GTEST_SKIP() << (projectDrive.reason() + backupDrive.reason()).toStdString();
        // These folders lie outside the test drives and outlast a test. An old record would move
        // the next request on from number 01, and an old job would make onlyJob() find more than
        // one.
        QDir(LightroomLink::folder()).removeRecursively();
        QDir(LiveRequests::folder()).removeRecursively();
        project.name = QStringLiteral("Summit");
        project.folder = projectDrive.filePath(QStringLiteral("Summit"));
        project.backupPath = backupDrive.filePath(QStringLiteral("Summit"));
        ASSERT_TRUE(QDir().mkpath(card()));
        ASSERT_TRUE(QDir().mkpath(*project.backupPath));
        // Nothing hands the project to the controller. It is saved in its folder, and the sheet
        // later opens a card folder below it.
        project.save();
        Volumes::shared().rememberDriveOf(*project.backupPath);
        queue = BackupQueue::create(journal.filePath(QStringLiteral("Pending backups.txt")));
        // Made the shared queue so that a test can wait for the backups a send starts. Its journal
        // is kept in a temporary folder of this test.
        BackupQueue::setShared(queue);
        // Every send now reads the fixed time, so the titles and the age of the plug-in's report
        // come out exact, however slow the machine.
        LiveRequestCommand::setClock([this] { return at; });
    }
    void TearDown() override
    {
        // The clock refers to this fixture, so it has to be taken away before the fixture is
        // destroyed.
        LiveRequestCommand::setClock({});
        LibraryServices::setCurrent(LibraryServices::standIns());
        // The queue is null after a skipped SetUp. Otherwise it has to finish first, as the drives
        // it copies between are unmounted with the fixture.
        if (queue)
            queue->waitUntilIdle();
        QDir(LightroomLink::folder()).removeRecursively();
        QDir(LiveRequests::folder()).removeRecursively();
    }

    QString card() const { return project.folder + QStringLiteral("/Day 1/Batch1/Card"); }
    // Ends in a slash so that a file name can be added directly; card() doesn't.
    QString selects() const { return project.folder + QStringLiteral("/Day 1/Batch1/Selects/"); }

    void showSheet(int photos)
    {
        // The photos are on the card before the folder is opened, numbered with two digits
        // (IMG_01.JPG). The wait below ends when the sheet lists them all. A failed ASSERT leaves
        // only this helper, and the test itself goes on.
        for (int i = 1; i <= photos; ++i)
            Fixtures::writeJpeg(card(), QStringLiteral("IMG_%1.JPG").arg(i, 2, 10, QLatin1Char('0')));
        controller.sheetTabs().newTab();
        controller.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
        controller.sheetTabs().open({card()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->visible().size() == photos; }));
    }

    // The plug-in last reported this many seconds before the send's clock.
    void lightroomSeen(int secondsAgo)
    {
        // Counted back from the fixed clock and not from the present, so 89 and 90 seconds fall
        // exactly on either side of the limit.
        TestFiles::put(LightroomLink::folder() + QStringLiteral("/settings.txt"),
                       "preset=Warm\nseen=" + QByteArray::number(at.toSecsSinceEpoch() - secondsAgo) + '\n');
    }

    LiveRequestView *sheetOn(QWidget *window) const
    {
        // The search goes through all descendants, so a sheet presented as a child of the window
        // is found too. Null tells a test that the window carries no sheet.
        const QList<LiveRequestView *> views = window->findChildren<LiveRequestView *>();
        return views.isEmpty() ? nullptr : views.first();
    }

    // Presses Send on the sheet shown over `window` and waits for the banner that ends the run.
    QString send(QWidget *window)
    {
        LiveRequestView *view = sheetOn(window);
        EXPECT_TRUE(view);
        // ASSERT can't be used in a function that returns a value, so a missing sheet is reported
        // above and left by hand here.
        if (!view)
            return {};
        // A banner still up from an earlier send would end the wait below at once and hand back
        // the old text.
        controller.windowMessages().hideBanner();
        named<QPushButton>(view, QStringLiteral("Send"))->click();
        EXPECT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown; }));
        return controller.windowMessages().banner().text.trimmed();
    }

    QString shownName(int position) const
    {
        // Goes from a place in the sheet to an index into the photos, and from there to the file's
        // name. The two numbers differ once photos are hidden in stacks.
        const Library &library = *controller.library();
        return QFileInfo(library.photos().at(library.visible().at(position)).url()).fileName();
    }

    // The one job in the Lightroom link: its keys, and its files in order.
    static std::pair<QMap<QString, QString>, QStringList> onlyJob()
    {
        const QStringList jobs = QDir(LightroomLink::jobsFolder()).entryList({QStringLiteral("*.job")}, QDir::Files);
        EXPECT_EQ(jobs.size(), 1);
        QMap<QString, QString> keys;
        QStringList files;
        // value(0) gives an empty name when there is no job, where first() would need an entry.
        // The size check above has already failed the test by then.
        const QString text = QString::fromUtf8(TestFiles::contents(LightroomLink::jobsFolder() + u'/' + jobs.value(0)));
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
            const QString key = line.section(u'=', 0, 0);
            // Takes everything after the first "=", so a value may hold further ones. "file" comes
            // once for each photo and goes into a list, as a map would keep only the last and lose
            // the order.
            const QString value = line.section(u'=', 1);
            if (key == QStringLiteral("file"))
                files.append(value);
            else
                keys.insert(key, value);
        }
        return {keys, files};
    }

    // Members are destroyed from the last to the first: the controller goes before the queue, and
    // the drives are unmounted at the very end.
    TmpfsMount projectDrive{64'000'000};
    // Room for a verified copy's spare space on top of the photos.
    TmpfsMount backupDrive{256'000'000};
    QTemporaryDir journal;
    std::shared_ptr<BackupQueue> queue;
    // Read once, in whole seconds, because the report's "seen" line can't hold fractions. Titles
    // show local time, which is why the tests convert it.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    Project project;
    MainController controller;
};

TEST_F(LiveRequestDesktop, ThreeChosenCellsAreCopiedBackedUpRecordedHandedToLightroomAndMarked)
{
    LibraryServices services = LibraryServices::current();
    // Set before the sheet opens, so that the library has this grouping when it comes to stack the
    // photos.
    services.stacks = secondAndThirdStacked;
    LibraryServices::setCurrent(services);
    showSheet(5);
    controller.sheetToolbarCommands().setStacked(true, false);
    ASSERT_TRUE(Wait::until([&] { return controller.library()->stacksReady() && controller.library()->visible().size() == 4; }));
    // Read from the sheet, so the test doesn't depend on the order of the cells. Cell 1 is the
    // stack, and its second member is the photo that must stay behind.
    const QStringList chosen{shownName(0), shownName(1), shownName(2)};
    const QString underTheStack = QFileInfo(controller.library()->photos().at(controller.library()->members().at(1).at(1)).url()).fileName();
    controller.sheetTargets().selectCells({0, 1, 2});

    // The last age at which Lightroom counts as open, so the banner promises the photos shortly.
    lightroomSeen(89);
    LiveRequestCommand(controller.selectsHost()).send();
    LiveRequestView *view = sheetOn(controller.window());
    ASSERT_TRUE(view);
    QTest::keyClicks(named<QLineEdit>(view, QStringLiteral("Request name")), QStringLiteral(" Speakers/Stage "));
    const QString banner = send(controller.window());

    const QString title = QStringLiteral("01 \u00B7 ") + at.toLocalTime().toString(QStringLiteral("HH:mm")) + QStringLiteral(" Speakers-Stage");
    EXPECT_EQ(banner, QStringLiteral("3 sent to Live-Requests \u203A ") + title + QStringLiteral(" (ready to edit in Lightroom shortly)"));
    const LiveRequests::Store store = LiveRequests::load(ProjectSelects::key(project));
    ASSERT_EQ(store.requests.size(), 1);
    const LiveRequests::Request &request = store.requests.first();
    EXPECT_EQ(request.title(), title);
    QStringList targets;
    for (const QString &name : chosen)
        targets.append(selects() + name);
    // The record holds the paths of the copies in Selects, in the order of the cells, and not
    // those of the originals on the card.
    EXPECT_EQ(request.selects, targets);
    EXPECT_FALSE(QFileInfo::exists(selects() + underTheStack)) << "a stack sends only the photo it shows";

    // The folder writes the time with a full stop where the title has a colon, and leaves out the
    // middle dot.
    const QString folder = project.folder + QStringLiteral("/Live-Requests/01 ") + at.toLocalTime().toString(QStringLiteral("HH.mm"))
                           + QStringLiteral(" Speakers-Stage");
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    const auto [keys, files] = onlyJob();
    // The whole map is compared, so a key added to the job fails here as well as one missing. The
    // id ties the job to the stored request.
    EXPECT_EQ(keys, (QMap<QString, QString>{{"kind", "request"},
                                            {"project", ProjectSelects::key(project)},
                                            {"projectName", "Summit"},
                                            {"collection", "Live-Requests/" + title},
                                            {"preset", "Warm"},
                                            {"export", "0"},
                                            {"exportFolder", folder},
                                            {"id", request.id}}));
    EXPECT_EQ(files, targets);

    // The banner can appear before the backup drive has its copies, so the queue has to be empty
    // before they are read.
    queue->waitUntilIdle();
    for (const QString &name : chosen) {
        const QByteArray original = TestFiles::contents(card() + u'/' + name);
        EXPECT_EQ(TestFiles::contents(selects() + name), original) << name.toStdString();
        EXPECT_EQ(TestFiles::contents(*project.backupPath + QStringLiteral("/Day 1/Batch1/Selects/") + name), original)
            << name.toStdString();
    }
    // The stack's cell is marked too, although only the photo it shows was sent.
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_EQ(controller.grid()->cell(cell).sent, cell < 3) << cell;

    // The same photos again, added to that request with the plug-in's report a second older.
    lightroomSeen(90);
    // Sent a second time, the photos still count as three in the banner, but the request neither
    // lists them twice nor gets a second record beside it. At 90 seconds the banner speaks of
    // opening the catalogue.
    controller.sheetTargets().selectCells({0, 1, 2});
    LiveRequestCommand(controller.selectsHost()).send();
    ASSERT_TRUE(sheetOn(controller.window()));
    named<QRadioButton>(sheetOn(controller.window()), QStringLiteral("Add to ") + title)->click();
    EXPECT_EQ(send(controller.window()),
              QStringLiteral("3 sent to Live-Requests \u203A ") + title + QStringLiteral(" (in Lightroom when you open the catalogue)"));
    const LiveRequests::Store again = LiveRequests::load(ProjectSelects::key(project));
    ASSERT_EQ(again.requests.size(), 1);
    EXPECT_EQ(again.requests.first().selects, targets);
}

TEST_F(LiveRequestDesktop, FromTheLoupeTheShownPhotoIsSentOverThePreviewAndTheLoupeGoesBack)
{
    // Fifteen photos, so that position 13, twelve past position 1, exists.
    showSheet(15);
    controller.previewWiring().showLoupe(1);
    // Found twelve photos further on, with a double-click in the sheet.
    controller.previewWiring().showLoupe(13);
    PreviewWindow *preview = controller.preview();
    // The sheet goes over the active window, so the command may run only once the preview has
    // become that window.
    ASSERT_TRUE(Wait::until([&] { return QApplication::activeWindow() == preview; })) << "the preview window is key";
    const QString sent = shownName(13);
    const QString back = shownName(1);

    lightroomSeen(1);
    LiveRequestCommand(controller.selectsHost()).send();
    EXPECT_FALSE(sheetOn(controller.window()));
    // No name was typed, so the title ends with the time. The banner is read from the main
    // controller although the sheet was over the preview.
    EXPECT_EQ(send(preview), QStringLiteral("1 sent to Live-Requests \u203A 01 \u00B7 ")
                                 + at.toLocalTime().toString(QStringLiteral("HH:mm"))
                                 + QStringLiteral(" (ready to edit in Lightroom shortly); back to ") + back);

    // value(0) gives an empty request if none was stored, so the comparison fails without a crash.
    EXPECT_EQ(LiveRequests::load(ProjectSelects::key(project)).requests.value(0).selects, QStringList{selects() + sent});
    EXPECT_EQ(controller.place().mode(), MainController::Mode::loupe);
    EXPECT_EQ(controller.place().position(), 1);
    // position() counts places in the sheet, while currentPhoto() is an index into the photos, so
    // it is compared through visible().
    EXPECT_EQ(controller.place().currentPhoto(), controller.library()->visible().at(1)) << "the loupe shows where culling stopped";
}

} // namespace
