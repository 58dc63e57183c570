/*
 * Runs Copy to Selects from the main controller to the files on disk. A test opens the batch in
 * the sheet, tags photos, starts SelectsCommand, waits for the plan and presses Return; banner,
 * alerts, copies, backup and Lightroom jobs are then read back. The review tests go from the sheet
 * to a narrowed library and back through SelectsReview, whose state lives in the SelectsHost, so
 * objects made one after another work on the same review. Alerts and beeps are caught by hooks.
 * Settings, the Lightroom and live-request folders and the backup queue are shared by all tests
 * and are put back in TearDown.
 */
#include "Korvelo/Selects/SelectsCommand.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/Selects/SelectsHost.h"
#include "Korvelo/Selects/SelectsReview.h"
#include "Korvelo/Selects/SelectsView.h"
#include "Korvelo/SheetChrome/ReviewBar.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/LiveRequests.h"
#include "KorveloCore/Selects/ProjectSelects.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/BackupTestMount.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Removed before and after each test, so the sheet starts from its defaults and the tagged photos
// are the picks.
const QStringList keys{SelectsModel::whichKey, SelectsModel::starsKey, SelectsModel::classKey, SelectsModel::lightroomKey,
                       SelectsModel::presetKey};

// Copy to Selects on the real main window over a project's batch of twelve RAW files (with
// sidecars once tagged); alerts are noted and answered by `answer`.
class SelectsCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &key : keys)
            Defaults::standard().remove(key);
        QDir(LightroomLink::folder()).removeRecursively();
        QDir(LiveRequests::folder()).removeRecursively();
        // Project and backup share one temporary folder by default. A test that needs separate
        // drives calls layOut() again.
        layOut(root.path(), root.filePath("Backup"));
        // Alerts are answered at once, as a modal dialog would hold up the test. Message and
        // details are joined with a bar, so one string comparison covers both.
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert.message + u'|' + alert.informative);
            return answer;
        });
        Beep::setListener([this] { ++beeps; });
    }
    void TearDown() override
    {
        // The listener is shared and refers to this fixture, so it is taken out before the fixture
        // goes.
        Beep::setListener({});
        // Backups run on after the copy is reported; the temporary folders may go only once none
        // is still reading or writing them.
        BackupQueue::shared()->waitUntilIdle();
        for (QDialog *sheet : controller.window()->findChildren<QDialog *>())
            delete sheet;
        // Takes away a file or a link at this path; a real folder is left alone by this call.
        QFile::remove(LightroomLink::jobsFolder());
        QDir(LightroomLink::folder()).removeRecursively();
        QDir(LiveRequests::folder()).removeRecursively();
        for (const QString &key : keys)
            Defaults::standard().remove(key);
    }

    // The project in `drive`, its backup in `backup`.
    void layOut(const QString &drive, const QString &backup)
    {
        // May be called a second time to move the project to other drives. The files of the first
        // layout stay where they are, but `project`, card() and selects() then point to the new
        // place.
        project.name = QStringLiteral("Gala");
        project.folder = drive + QStringLiteral("/Gala");
        project.backupPath = backup + QStringLiteral("/Gala");
        // Each file has its own contents ("raw 1" to "raw 12"), so a copy under the wrong name
        // would show when the bytes are compared.
        for (int i = 1; i <= 12; ++i)
            TestFiles::put(card() + u'/' + name(i), "raw " + QByteArray::number(i));
        project.save();
    }

    // The number is padded to two digits, so the order by name is the order by number. Names count
    // from 1 and the library's indices from 0: index 2 is IMG_03.NEF.
    static QString name(int i) { return QStringLiteral("IMG_%1.NEF").arg(i, 2, 10, QLatin1Char('0')); }
    QString card() const { return project.folder + QStringLiteral("/Day 1/Batch1/Card"); }
    QString selects() const { return project.folder + QStringLiteral("/Day 1/Batch1/Selects"); }

    // Returns once the photos are listed and their metadata is read, so a tag set afterwards isn't
    // mixed up with loading. A failed wait ends this helper only, not the test.
    void openSheet(int photos)
    {
        controller.sheetTabs().open({card()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->visible().size() == photos; }));
        ASSERT_TRUE(Wait::until([&] { return controller.library()->isMetadataReady(); }));
    }
    void change(const QList<int> &photos, const Library::PhotoChange &how)
    {
        controller.library()->update(photos, how);
        // The sidecars have to be on disk before a copy starts, because they are copied along with
        // the photos.
        controller.library()->waitForWrites();
    }
    void tag(const QList<int> &photos)
    {
        change(photos, [](Photo &photo) { photo.setTagged(true); });
    }

    // The sheet, once its plan is in.
    SelectsView *openedSheet() const
    {
        // Null when no sheet opened, so callers check the result first. The wait uses EXPECT
        // because gtest's ASSERT can't be used in a function that returns a value.
        SelectsView *view = sheetView();
        if (view)
            EXPECT_TRUE(Wait::until([&] { return view->model().planReady(); }));
        return view;
    }
    // Takes the last one found, because a reopened sheet can stand beside an earlier one that is
    // still a child of the window.
    SelectsView *sheetView() const
    {
        const QList<SelectsView *> views = controller.window()->findChildren<SelectsView *>();
        return views.isEmpty() ? nullptr : views.last();
    }
    template<typename Widget>
    static Widget *named(QWidget *in, const QString &name)
    {
        for (Widget *widget : in->findChildren<Widget *>())
            if (widget->accessibleName() == name)
                return widget;
        return nullptr;
    }
    // The text of each job file, in the folder's order. A missing folder gives an empty list.
    static QStringList jobs()
    {
        QStringList all;
        const QDir folder(LightroomLink::jobsFolder());
        for (const QString &each : folder.entryList({QStringLiteral("*.job")}, QDir::Files))
            all.append(QString::fromUtf8(TestFiles::contents(folder.filePath(each))));
        return all;
    }
    // `photo` counts from 1, as in name(), while tag() and change() take indices from 0:
    // requestLive(1) and tag({0}) mean the same photo. The store is saved under the project's key,
    // and save() returns nothing when it worked.
    void requestLive(int photo)
    {
        LiveRequests::Store store;
        LiveRequests::Request request;
        request.id = QStringLiteral("R1");
        request.number = 1;
        request.photos = {Project::standardised(card() + u'/' + name(photo))};
        store.requests.append(request);
        ASSERT_EQ(LiveRequests::save(ProjectSelects::key(project), store), std::nullopt);
    }

    // Declared before the controller, so the folder is still there while the controller is
    // destroyed.
    QTemporaryDir root;
    Project project;
    MainController controller;
    QStringList alerts;
    // The number of the button an alert is answered with. In the review's alert 0 is "OK" and 1 is
    // "Go Back".
    int answer = 0;
    int beeps = 0;
};

// Twelve photos on one drive, five tagged, two of them in Selects already: three are
// copied, two updated, the copies and their sidecars reach the backup drive, one batch job
// carries the collection, the chosen catalogue and the preset, and the project keeps the
// catalogue.
TEST_F(SelectsCommandTest, PicksAreCopiedBackedUpAndHandedToLightroom)
{
    // Two mounts make the project and its backup lie on different drives. Where mounting is
    // refused the test is skipped, not failed.
    TmpfsMount projectDrive(64 << 20);
    TmpfsMount backupDrive(64 << 20);
    if (!projectDrive.isMounted() || !backupDrive.isMounted())
        GTEST_SKIP() << projectDrive.reason().toStdString() << backupDrive.reason().toStdString();
    layOut(projectDrive.path(), backupDrive.path());
    TestFiles::put(LightroomLink::folder() + "/settings.txt", "developPreset=Warm\n");
    // The same bytes as on the card, so these two count as already in Selects. They have no
    // sidecars there yet, which the update must bring.
    for (int i : {1, 2})
        TestFiles::put(selects() + u'/' + name(i), "raw " + QByteArray::number(i));
    openSheet(12);
    tag({0, 1, 2, 3, 4});

    SelectsCommand(controller.selectsHost()).copyToSelects();
    SelectsView *view = openedSheet();
    ASSERT_TRUE(view);
    EXPECT_EQ(named<QPushButton>(view, "Copy 3 Photos")->text(), "Copy 3 Photos");
    EXPECT_TRUE(named<QLabel>(view, "Backup")->text().endsWith("Backed up to " + QFileInfo(backupDrive.path()).fileName()
                                                               + ", checked the same way as an ingest."))
        << named<QLabel>(view, "Backup")->text().toStdString();
    // Only the path is used; no catalogue is created. The hook answers in place of the file
    // dialog.
    const QString catalog = root.filePath("Gala.lrcat");
    view->model().askForCatalog = [&](const std::optional<QString> &) { return catalog; };
    view->model().chooseCatalog();
    view->model().setPreset(QStringLiteral("Warm"));
    QTest::keyClick(view, Qt::Key_Return);

    ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown; }));
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(),
              "3 photos copied to Selects (checked), 2 updated; backing up");
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
    // The banner comes when the copies are checked, while the backup is still running. The backup
    // drive can be compared only after the queue is idle.
    BackupQueue::shared()->waitUntilIdle();
    // IMG_03 and IMG_05 are new, so photo and sidecar are both checked. IMG_01 was there before,
    // so its sidecar shows that an update reaches Selects and the backup as well.
    for (const QString file : {"IMG_03.NEF", "IMG_03.xmp", "IMG_05.NEF", "IMG_05.xmp", "IMG_01.xmp"}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(TestFiles::contents(selects() + u'/' + file), TestFiles::contents(card() + u'/' + file));
        EXPECT_EQ(TestFiles::contents(backupDrive.filePath("Gala/Day 1/Batch1/Selects/") + file),
                  TestFiles::contents(card() + u'/' + file));
    }
    const QStringList written = jobs();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.first().startsWith("catalog=" + catalog + "\ncollection=Batches/Batch1\nkind=batch\npreset=Warm\n"))
        << written.first().toStdString();
    // The job lists the updated photos too: 3 copied and 2 updated make 5.
    EXPECT_EQ(written.first().count("file="), 5);
    // Loaded again from disk, which shows that the choice was saved with the project and not just
    // kept in memory.
    EXPECT_EQ(Project::load(project.folder)->lightroomCatalog, catalog);
}

// "jobs" read-only: the copies succeed, the banner says the batch didn't reach Lightroom,
// and the live-request photo is left for the next batch.
TEST_F(SelectsCommandTest, ABatchLightroomCantGetTurnsTheBannerRedAndLeavesLivePhotosUnbatched)
{
    // IMG_01 is both the live request and the one pick below. Had the hand-over worked, it would
    // be in the batched list that the end of the test expects to be empty.
    requestLive(1);
    // Mounted writable first, then made read-only. As a local it is gone before TearDown clears
    // the folders.
    std::optional<BackupTestMount> jobs = BackupTestMount::mount(LightroomLink::jobsFolder(), QStringLiteral("1m"));
    if (!jobs || !jobs->remountReadOnly())
        GTEST_SKIP() << "a read-only jobs folder needs a mount, which this machine refuses";
    openSheet(12);
    tag({0});

    SelectsCommand(controller.selectsHost()).copyToSelects();
    ASSERT_TRUE(openedSheet());
    QTest::keyClick(sheetView(), Qt::Key_Return);
    ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown; }));
    const WindowMessages::Banner &banner = controller.windowMessages().banner();
    // Compared up to the bracket only, because the system's own error text follows and differs
    // between machines.
    EXPECT_TRUE(banner.text.contains("1 photo copied to Selects (checked); backing up. The batch didn't reach "
                                     "Lightroom: Day 1 \u203A Batch1 \u203A Selects ("))
        << banner.text.toStdString();
    EXPECT_EQ(banner.color, WindowMessages::bannerColor(false, false));
    EXPECT_TRUE(QFileInfo::exists(selects() + "/IMG_01.NEF"));
    // Loaded from disk again: a photo is marked as batched only when its batch reached Lightroom,
    // or the next batch would pass it over.
    EXPECT_TRUE(LiveRequests::load(ProjectSelects::key(project)).batched.isEmpty());
}

// No sheet has been opened, so there is nothing to plan. The command answers with one beep and
// makes no view.
TEST_F(SelectsCommandTest, AnEmptySheetBeepsAndNothingToCopyShowsNothing)
{
    SelectsCommand(controller.selectsHost()).copyToSelects();
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(sheetView());
}

// Three picks of one stack reviewed under the Tagged rule: one untagged, one rejected. "Go
// Back" keeps the review; "OK" restores the filter and opens the sheet again; from the
// loupe the preview goes away.
TEST_F(SelectsCommandTest, AReviewTellsWhichPicksFellOutAndComesBack)
{
    // The stack finder is replaced so the result doesn't depend on image contents: 12 entries give
    // {0,1,2} and then nine stacks of one. It needs at least three entries. The services are
    // shared, so the test sets them back at its end.
    LibraryServices services = LibraryServices::standIns();
    services.stacks = [](const QList<std::optional<Fingerprints::Entry>> &entries) {
        QList<QList<int>> groups{{0, 1, 2}};
        for (int i = 3; i < entries.size(); ++i)
            groups.append(QList<int>{i});
        return groups;
    };
    LibraryServices::setCurrent(services);
    openSheet(12);
    controller.library()->startStacking();
    ASSERT_TRUE(Wait::until([&] { return controller.library()->stacksReady(); }));
    // Photo 5 is a pick outside the stack. It must stay out of the review, which is why the bar
    // says 3 picks and not 4.
    tag({0, 1, 2, 5});
    // Kept to compare with the filter after the review, which has to be the same again.
    const SheetFilter before = controller.library()->filter();

    SelectsCommand(controller.selectsHost()).copyToSelects();
    SelectsView *view = openedSheet();
    ASSERT_TRUE(view);
    named<QPushButton>(view, "Review Them")->click();
    ReviewBar *bar = controller.views().reviewBar;
    EXPECT_TRUE(bar->isVisibleTo(controller.window()));
    EXPECT_EQ(bar->label()->text(), "Reviewing 3 picks from 1 stack. Change ratings or tags here or in the Preview, then:");
    EXPECT_EQ(controller.library()->filter().selected, (QSet<int>{0, 1, 2}));
    EXPECT_EQ(controller.library()->visible().size(), 3);

    change({1}, [](Photo &photo) { photo.setTagged(false); });
    // Rejected and untagged at once counts as rejected only.
    change({2}, [](Photo &photo) {
        // A rating of -1 is a rejection. With photo 1 untagged, the alert must count 1 rejected
        // and 1 untagged, 2 in all and not 3.
        photo.setRating(-1);
        photo.setTagged(false);
    });
    answer = 1; // "Go Back"
    bar->done()->click();
    ASSERT_EQ(alerts.size(), 1);
    // The order of the two reasons isn't fixed, so both forms are accepted.
    EXPECT_TRUE(alerts.first() == "You took 2 photos out of your picks while reviewing|(1 rejected, 1 untagged). They won't be copied to Selects."
                || alerts.first() == "You took 2 photos out of your picks while reviewing|(1 untagged, 1 rejected). They won't be copied to Selects.")
        << alerts.first().toStdString();
    EXPECT_TRUE(bar->isVisibleTo(controller.window()));
    // The saved sheet must survive "Go Back", because the end of the review restores the filter
    // from it.
    EXPECT_TRUE(controller.selectsHost().reviewSaved().has_value());

    // The same review is now ended from the loupe, through the button on the preview's toolbar. It
    // must take the path of the bar's own button and also return to the grid.
    controller.previewWiring().showLoupe(0);
    ASSERT_EQ(controller.place().mode(), MainController::Mode::loupe);
    EXPECT_TRUE(controller.preview()->toolbar()->allReviewed()->isVisibleTo(controller.preview()));
    answer = 0; // "OK"
    // Counted beforehand because the first sheet may still be a child of the window; what matters
    // is that exactly one more appears.
    const int sheetsBefore = int(controller.window()->findChildren<SelectsView *>().size());
    controller.preview()->toolbar()->allReviewed()->click();
    // The two photos are still out of the picks, so the question comes a second time, now answered
    // with "OK".
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_EQ(controller.place().mode(), MainController::Mode::grid);
    EXPECT_FALSE(bar->isVisibleTo(controller.window()));
    EXPECT_FALSE(controller.selectsHost().reviewSaved().has_value());
    EXPECT_EQ(controller.library()->filter(), before);
    EXPECT_EQ(controller.window()->findChildren<SelectsView *>().size(), sheetsBefore + 1);
    LibraryServices::setCurrent(LibraryServices::standIns());
}

// A photo gone between the window and the copy: its line in the alert, the others copied,
// nothing handed to Lightroom.
TEST_F(SelectsCommandTest, APhotoThatVanishesIsAFailureLineAndTheRestAreCopied)
{
    openSheet(12);
    tag({0, 1, 2});
    SelectsCommand(controller.selectsHost()).copyToSelects();
    ASSERT_TRUE(openedSheet());
    // Removed after the plan is in, so the photo still counts as one of the 3 and fails only when
    // its turn to be copied comes. Index 1 in tag() is this IMG_02.
    ASSERT_TRUE(QFile::remove(card() + u'/' + name(2)));
    QTest::keyClick(sheetView(), Qt::Key_Return);

    ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
    ASSERT_EQ(alerts.size(), 1);
    // Only the start is compared, because the reason after the file name comes from the failed
    // copy.
    EXPECT_TRUE(alerts.first().startsWith("2 of 3 photos copied to Selects|IMG_02.NEF: ")) << alerts.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(selects() + "/IMG_01.NEF"));
    EXPECT_TRUE(QFileInfo::exists(selects() + "/IMG_03.NEF"));
    EXPECT_FALSE(QFileInfo::exists(selects() + "/IMG_02.NEF"));
    // One failure holds back the whole batch: the two good copies stay in Selects but no job is
    // written, and the alert stands in place of the banner.
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_FALSE(controller.windowMessages().banner().shown);
}

// Indices the sheet no longer has are left out of the review's snapshot.
TEST_F(SelectsCommandTest, ReviewIndicesNoLongerInTheSheetAreLeftOut)
{
    openSheet(12);
    tag({0});
    const SelectsModel model(controller.library()->photos(), {}, std::nullopt, {});
    // With 12 photos the valid indices are 0 to 11, so 40 and -1 are dropped without an error and
    // the snapshot has the one key 0.
    SelectsReview(controller.selectsHost()).review(model, {0, 40, -1}, QStringLiteral("Reviewing"));
    ASSERT_TRUE(controller.selectsHost().reviewCheck().has_value());
    EXPECT_EQ(controller.selectsHost().reviewCheck()->before.keys(), QList<int>{0});
    // A new SelectsReview finds the running review in the host. Photo 0 is still tagged as in the
    // snapshot, so no question is asked and the saved sheet is given up.
    SelectsReview(controller.selectsHost()).allReviewed();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(controller.selectsHost().reviewSaved().has_value());
}

// "Show Me" takes no snapshot: the end of its review restores the sheet without asking.
TEST_F(SelectsCommandTest, ShowMeNarrowsTheSheetWithoutAComparison)
{
    openSheet(12);
    const SheetFilter before = controller.library()->filter();
    // Replaces the filter with these two photos and saves the one before it, but leaves the host's
    // comparison empty.
    SelectsReview(controller.selectsHost()).showOnly({3, 4}, QStringLiteral("Reviewing 2 live-request photos you didn't pick"));
    EXPECT_EQ(controller.library()->visible().size(), 2);
    // A second narrowing in the same review keeps the filter of before the first.
    SelectsReview(controller.selectsHost()).showOnly({5}, QStringLiteral("Reviewing 1 live-request photo you didn't pick"));
    EXPECT_EQ(controller.library()->visible().size(), 1);
    // Without a snapshot there is nothing to compare at the end, so the photos' tags can't lead to
    // an alert.
    EXPECT_FALSE(controller.selectsHost().reviewCheck().has_value());
    SelectsReview(controller.selectsHost()).allReviewed();
    EXPECT_TRUE(alerts.isEmpty());
    // All 12 are back, not the 2 of the first narrowing, and the sheet opens again after it.
    EXPECT_EQ(controller.library()->visible().size(), 12);
    EXPECT_EQ(controller.library()->filter(), before);
    EXPECT_TRUE(sheetView());
    // With no review running, "All Reviewed" only hides the bar.
    SelectsReview(controller.selectsHost()).allReviewed();
    EXPECT_FALSE(controller.views().reviewBar->isVisibleTo(controller.window()));
    // Still the one sheet from the first call; a second would mean that ending no review had
    // opened it again.
    EXPECT_EQ(controller.window()->findChildren<SelectsView *>().size(), 1);
}

} // namespace
