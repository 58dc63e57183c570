/*
 * Checks when a sheet is offered a build of its missing thumbnails, what the buttons of that offer
 * do, and the two other ways to a build: startThumbBuild with its alert about room, and the
 * navigator's buildThumbnails. Photos are written to disk, opened as a sheet and judged in the
 * background, so a test settles or waits before it looks at the offer, the banner, the alerts or
 * the job. Settings, volumes, picture traffic and the builder are shared by the whole process,
 * which is why the fixture puts them back after each test.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOffer.h"
#include "Korvelo/MainWindow/ThumbnailOffer.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "KorveloCore/Photos/ThumbCache.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>

namespace {

// The settings these tests change, by hand or through a button. TearDown removes them, so that an
// answer given in one test can't suppress the offer in the next.
const QStringList settings{"thumbOfferOn", "thumbCachePolicy", "thumbCacheLimitGB", "prefsPane"};

// Sheets on a network share (the test's folder, mounted as NFS in the volumes' table)
// and on the local disk, a real thumbnail cache under the test's cache folder, and alerts
// answered by the test. Building thumbnails is held up by a picture load in flight, so
// that jobs stay running until the test ends.
class ThumbOfferController : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The picture load held in flight below must hold up the builder only, not the
        // sheets' own background reads.
        LibraryServices services = fakes();
        services.waitForQuietPictures = [] {};
        LibraryServices::setCurrent(services);
        // Texts written with the default locale must not vary with the machine that runs the
        // tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The mount is entered under the canonical path because photos() returns canonical paths
        // too: a temporary folder reached through a symbolic link would otherwise not match its
        // own mount.
        Volumes::shared().setFakeMounts(
            {fakeMount("/", "ext4"), fakeMount(QFileInfo(folder()).canonicalFilePath(), "nfs4")});
        // The answer is the position of `answer` among the alert's buttons. A text that is on no
        // button gives -1.
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            return int(alert.buttons.indexOf(answer));
        });
        // Paired with the leave() in TearDown. A test that calls leave() itself has to call
        // enter() again before it ends.
        PictureTraffic::enter();
    }

    void TearDown() override
    {
        // Stopped before the picture load is let go: the other way round, the jobs held up until
        // now could start on their remaining photos.
        ThumbBuilder::shared().stopAll();
        PictureTraffic::leave();
        // A build a test started ends before its folders go: its workers still read them.
        Wait::until([] { return !ThumbBuilder::shared().anyRunning(); }, std::chrono::seconds(10));
        for (const QString &key : settings)
            Defaults::standard().remove(key);
        Volumes::shared().useRealMounts();
        QLocale::setDefault(QLocale::c());
        LibraryTest::TearDown();
    }

    // `count` photos in the subfolder `name` of the share (or of `root`).
    QString photos(const QString &name, int count, const QString &root = {})
    {
        const QString subfolder = (root.isEmpty() ? folder() : root) + "/" + name;
        // The number is filled up with zeros to four digits, so photo 7 is IMG_0007.JPG and the
        // names sort in the order they were made.
        for (int i = 1; i <= count; ++i)
            TestFiles::put(subfolder + QString("/IMG_%1.JPG").arg(i, 4, 10, QChar('0')), "jpeg");
        // Canonical, to agree with the share's mount and with the job keys that tests put together
        // from this path.
        return QFileInfo(subfolder).canonicalFilePath();
    }

    // Keeps a thumbnail of the sheet's first `count` photos.
    static void cache(const Library &library, int count)
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        // `count` must not exceed the number of photos in the sheet, since at() allows no index
        // past the end.
        for (int i = 0; i < count; ++i) {
            const Photo &photo = library.photos().at(i);
            // Stored under the photo's own URL and file date, so that the photo counts as kept. A
            // failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_TRUE(ThumbCache::store(picture, photo.url(), photo.fileDate(), 400, std::nullopt));
        }
    }

    // Shows the sheet and waits until its offer has been decided.
    void show(const std::shared_ptr<Library> &library)
    {
        controller.setLibrary(library);
        controller.thumbnailOffer().updateThumbOffer();
        settle();
    }

    // Runs until the background look-ups have ended and what they posted back has run.
    static void settle()
    {
        // One round is not enough: a result run by processEvents() may start another look-up in
        // the pool. Work outside the global pool and the event queue isn't waited for, so tests of
        // the builder use Wait::until instead.
        for (int round = 0; round < 3; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // isHidden() asks about the bar alone, while isVisible() would also need the window around it
    // to be on screen.
    bool offered() const { return !controller.thumbOffer()->isHidden(); }

    MainController controller;
    QList<Alert> alerts;
    // Unless a test chooses another button, alerts are cancelled, so a build that follows an alert
    // is one the test asked for.
    QString answer = Alert::cancel;
};

} // namespace

TEST_F(ThumbOfferController, OfferNeedsTwentyMissingThumbnails)
{
    struct Case
    {
        const char *name;
        int photos;
        int cached;
        bool recursive;
        QString sentence; // empty: no offer
    };
    // What counts is the photos less those kept: 25 with 5 kept leaves 20 and brings the offer, 24
    // with 5 kept leaves 19 and doesn't.
    const Case cases[] = {
        {"nineteen", 19, 0, false, {}},
        {"twenty", 20, 0, false, ThumbOffer::sentence(20, 20, false)},
        {"some kept", 25, 5, false, ThumbOffer::sentence(20, 25, false)},
        {"some kept, too few left", 24, 5, false, {}},
        {"with subfolders", 20, 0, true, ThumbOffer::sentence(20, 20, true)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name is also its subfolder, so each case opens a sheet of its own with only
        // its own photos.
        const auto library = open({photos(c.name, c.photos)}, c.recursive);
        cache(*library, c.cached);
        show(library);
        EXPECT_EQ(offered(), !c.sentence.isEmpty());
        if (!c.sentence.isEmpty()) {
            EXPECT_EQ(controller.thumbOffer()->text(), c.sentence);
            EXPECT_EQ(controller.thumbOffer()->toolTip(), c.sentence);
        }
    }
    // The cases above compare with ThumbOffer::sentence itself and would accept any wording, so
    // the words are pinned down here: "all" when nothing is kept, "not saved yet" when 5 of 25
    // are.
    EXPECT_TRUE(ThumbOffer::sentence(20, 20, false).contains("Build thumbnails for all 20 photos?"));
    EXPECT_TRUE(ThumbOffer::sentence(20, 25, false).contains("Build thumbnails for the 20 photos not saved yet?"));

    // Ten photos in each of two folders make twenty together: the limit applies to the sheet, not
    // to a folder. The sentence is the one for subfolders although the sheet wasn't opened with
    // them.
    show(open({photos("a", 10), photos("b", 10)}, false));
    EXPECT_EQ(controller.thumbOffer()->text(), ThumbOffer::sentence(20, 20, true)) << "two folders";
}

TEST_F(ThumbOfferController, NoOfferWhereItIsNotWanted)
{
    QTemporaryDir local;
    // Lies outside the share, so the fake table places it on the local "/" mount. Both sheets hold
    // twenty photos, enough for an offer, so only the reason under test can prevent it.
    const auto localSheet = open({photos("Local", 20, local.path())}, false);
    const auto sheet = open({photos("Share", 20)}, false);

    show(localSheet);
    EXPECT_FALSE(offered()) << "a local sheet";

    Defaults::standard().setValue("thumbOfferOn", false);
    show(sheet);
    EXPECT_FALSE(offered()) << "thumbOfferOn false";
    // This step also proves that the share's sheet does get the offer when nothing stands against
    // it; without it, the refusals around it would say little.
    Defaults::standard().setValue("thumbOfferOn", "yes");
    show(sheet);
    EXPECT_TRUE(offered()) << "a setting that is no Boolean counts as on";

    Defaults::standard().setValue("thumbCachePolicy", "off");
    show(sheet);
    EXPECT_FALSE(offered()) << "the cache is off";
    // Removed before the next step, where a cache still switched off would hide the offer whatever
    // the builder was doing.
    Defaults::standard().remove("thumbCachePolicy");

    // A job for a single photo is enough, because it runs under the sheet's key. The picture load
    // in flight keeps it from finishing before show() has decided.
    ThumbBuilder::shared().build({{sheet->photos().first().url(), std::nullopt, std::nullopt}}, sheet->key(), "x");
    show(sheet);
    EXPECT_FALSE(offered()) << "being built";
}

TEST_F(ThumbOfferController, LateOfferForASheetNoLongerShownIsDropped)
{
    QTemporaryDir local;
    const auto network = open({photos("Share", 30)}, false);
    const auto other = open({photos("Local", 30, local.path())}, false);

    controller.setLibrary(network);
    controller.thumbnailOffer().updateThumbOffer();
    // Switched before settle(), so the answer for the share arrives while another sheet is shown.
    // That sheet is local and gets no offer of its own: a visible bar could only come from the
    // late answer.
    controller.setLibrary(other);
    settle();
    EXPECT_FALSE(offered());

    controller.setLibrary(network);
    controller.thumbnailOffer().updateThumbOffer();
    controller.setLibrary(nullptr);
    controller.thumbnailOffer().updateThumbOffer();
    settle();
    EXPECT_FALSE(offered()) << "no sheet";
}

TEST_F(ThumbOfferController, BuildStartsTheJobAndTheOfferDoesNotComeBack)
{
    const auto sheet = open({photos("Share", 25)}, false);
    cache(*sheet, 3);
    show(sheet);
    ASSERT_TRUE(offered());

    controller.thumbOffer()->build()->click();
    EXPECT_FALSE(offered());
    // The job may start only after click() has returned, so it is waited for.
    ASSERT_TRUE(Wait::until([&] { return ThumbBuilder::shared().isRunning(sheet->key()); }));
    const std::optional<ThumbBuilder::Job> job = ThumbBuilder::shared().job(sheet->key());
    ASSERT_TRUE(job);
    // 25 photos less the 3 kept.
    EXPECT_EQ(job->total, 22);
    EXPECT_EQ(job->title, sheet->displayName());
    EXPECT_TRUE(alerts.isEmpty()) << "the cache has room";

    // The order matters: the job is stopped first, so that leave() lets its files go without
    // building them, and enter() then restores what TearDown expects. With no job running, the
    // rule against offering during a build can't be what hides the bar below.
    ThumbBuilder::shared().stopAll();
    PictureTraffic::leave(); // lets the stopped job's waiting files go
    ASSERT_TRUE(Wait::until([&] { return !ThumbBuilder::shared().isRunning(sheet->key()); }));
    PictureTraffic::enter();
    show(sheet);
    EXPECT_FALSE(offered()) << "answered in this run";
}

TEST_F(ThumbOfferController, NotNowAndDontAskAgain)
{
    const auto first = open({photos("First", 20)}, false);
    const auto second = open({photos("Second", 20)}, false);

    show(first);
    controller.thumbOffer()->notNow()->click();
    EXPECT_FALSE(offered());
    // "Not now" is remembered for the sheet, so showing it again with all twenty thumbnails still
    // missing brings no offer.
    show(first);
    EXPECT_FALSE(offered()) << "not again for that sheet";
    EXPECT_FALSE(ThumbBuilder::shared().job(first->key()));

    show(second);
    ASSERT_TRUE(offered()) << "another sheet still gets it";
    // Created just before the click, so that it counts only the banner this button causes.
    QSignalSpy banners(&controller.windowMessages(), &WindowMessages::bannerChanged);
    controller.thumbOffer()->never()->click();
    EXPECT_FALSE(offered());
    EXPECT_EQ(Defaults::standard().value("thumbOfferOn"), QVariant(false));
    // The banner puts two spaces before the text it is given.
    EXPECT_EQ(controller.windowMessages().banner().text, "  " + ThumbOffer::neverAgain());
    EXPECT_EQ(controller.windowMessages().banner().color, WindowMessages::bannerColor(false, true));
    EXPECT_TRUE(controller.windowMessages().banner().shown);
    EXPECT_EQ(banners.count(), 1);
    EXPECT_TRUE(ThumbOffer::neverAgain().endsWith("turned back on in Settings › Caching."));
}

TEST_F(ThumbOfferController, StaleBuildButtonOnlyHidesTheBar)
{
    QTemporaryDir local;
    const auto sheet = open({photos("Share", 20)}, false);
    show(sheet);
    ASSERT_TRUE(offered());
    // updateThumbOffer() isn't called for the new sheet, so the click reaches a button that
    // belongs to the sheet shown before.
    controller.setLibrary(open({photos("Local", 20, local.path())}, false));
    controller.thumbOffer()->build()->click();
    EXPECT_FALSE(offered());
    // Background work has to end first; right after the click, a missing job would prove nothing.
    settle();
    EXPECT_FALSE(ThumbBuilder::shared().job(sheet->key()));
}

TEST_F(ThumbOfferController, RoomAlertBuildsWhatFitsOrOpensTheSettings)
{
    Defaults::standard().setValue("thumbCacheLimitGB", qint64(1));
    QList<ThumbItem> items;
    // The files need not exist: the items are only counted against the room left in the cache.
    for (int i = 0; i < 30'000; ++i)
        items.append({QString("/share/IMG_%1.JPG").arg(i), std::nullopt, QDateTime::fromSecsSinceEpoch(1000)});
    // The limit of 1 GB is 2^30 = 1,073,741,824 bytes. What the cache already holds is taken off,
    // and the division rounds down to whole photos. The alert appears only if the result is below
    // the 30,000 items.
    const qint64 fit = ((qint64(1) << 30) - ThumbCache::size().bytes) / ThumbCache::bytesPerPhoto;
    ASSERT_GT(fit, 29'000);
    QSignalSpy preferences(&controller, &MainController::preferencesRequested);

    // The answer is set before the build is requested because the alert's runner reads it.
    // Clearing `alerts` makes the wait end at the new alert and not at the previous one, and a key
    // for each call keeps the jobs apart.
    const auto ask = [&](const QString &pressed, const QString &key) {
        answer = pressed;
        alerts.clear();
        controller.thumbnailOffer().startThumbBuild(items, key, "Big");
        EXPECT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
    };

    ask(Alert::cancel, "cancelled");
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, "Not enough room in the thumbnail cache");
    EXPECT_EQ(alerts[0].buttons, QStringList({ThumbOffer::buildTitle(fit), "Open Settings…", "Cancel"}));
    settle();
    EXPECT_FALSE(ThumbBuilder::shared().job("cancelled"));
    EXPECT_EQ(preferences.count(), 0);

    ask("Open Settings…", "settings");
    // The pane to open is handed over in a stored setting, beside the signal that asks for the
    // window.
    EXPECT_EQ(Defaults::standard().value("prefsPane"), QVariant("Caching"));
    EXPECT_EQ(preferences.count(), 1);
    EXPECT_FALSE(ThumbBuilder::shared().job("settings"));

    ask(ThumbOffer::buildTitle(fit), "first");
    const std::optional<ThumbBuilder::Job> job = ThumbBuilder::shared().job("first");
    ASSERT_TRUE(job);
    // The job takes only as many photos as fit; the rest of the 30,000 are left out.
    EXPECT_EQ(job->total, fit);
    EXPECT_EQ(job->title, "Big");
}

TEST_F(ThumbOfferController, NavigatorCommandSaysWhatItFindsOrAsks)
{
    const QString empty = QFileInfo(folder() + "/Empty").absoluteFilePath();
    ASSERT_TRUE(QDir().mkpath(empty));
    controller.thumbnailOffer().buildThumbnails({empty}, false);
    settle();
    EXPECT_EQ(controller.windowMessages().banner().text, "  No photos in Empty.");
    EXPECT_EQ(controller.windowMessages().banner().color, WindowMessages::bannerColor(false, true));

    const QString kept = photos("Kept", 3);
    cache(*open({kept}, false), 3);
    controller.thumbnailOffer().buildThumbnails({kept}, false);
    settle();
    EXPECT_EQ(controller.windowMessages().banner().text, "  All 3 photos in Kept already have their thumbnails kept.");
    EXPECT_EQ(controller.windowMessages().banner().color, WindowMessages::bannerColor(true, false));
    EXPECT_FALSE(ThumbBuilder::shared().job("nav|" + kept));
    EXPECT_TRUE(alerts.isEmpty());

    // Two photos here and three in June make five. The sheet is opened without subfolders and one
    // photo is kept, which leaves four to build. That is far below twenty, yet the command asks:
    // the minimum holds for the offer only.
    const QString season = photos("Season", 2);
    photos("Season/June", 3);
    cache(*open({season}, false), 1);
    answer = ThumbOffer::buildThumbnails;
    controller.thumbnailOffer().buildThumbnails({season}, true);
    ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts[0].message, "Build thumbnails for 4 photos?");
    EXPECT_TRUE(alerts[0].informative.startsWith("Season and subfolders: ")) << qPrintable(alerts[0].informative);
    EXPECT_TRUE(alerts[0].informative.endsWith(" 1 already have theirs.")) << qPrintable(alerts[0].informative);
    // The prefix keeps the navigator's jobs apart from those of sheets, and "|deep" keeps a build
    // with subfolders apart from one of the folder alone.
    const QString key = "nav|" + season + "|deep";
    ASSERT_TRUE(Wait::until([&] { return ThumbBuilder::shared().job(key).has_value(); }));
    EXPECT_EQ(ThumbBuilder::shared().job(key)->total, 4);
    EXPECT_EQ(ThumbBuilder::shared().job(key)->title, "Season and subfolders");
}

TEST(MainControllerBanner, KindsColoursAndLog)
{
    // The arguments are "good" and "info" in that order; with neither set, the banner tells of a
    // failure and is red.
    EXPECT_EQ(WindowMessages::bannerColor(true, true), QColor(58, 74, 92)) << "info wins over good";
    EXPECT_EQ(WindowMessages::bannerColor(false, true), QColor(58, 74, 92));
    EXPECT_EQ(WindowMessages::bannerColor(true, false), QColor(46, 125, 50));
    EXPECT_EQ(WindowMessages::bannerColor(false, false).red(), 255);

    // Static because a message handler is a plain function pointer, so the lambda can't capture a
    // local list.
    static QStringList logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { logged.append(message); });
    MainController controller;
    controller.windowMessages().showBanner("Couldn't save IMG_1.JPG: disk full", false, false);
    controller.windowMessages().showBanner("Copied 3 files", true, false);
    qInstallMessageHandler(previous);
    // The log gets the text without the banner's two leading spaces. Since the whole list is
    // compared, creating the controller must log nothing either.
    EXPECT_EQ(logged, QStringList({"Korvelo: Couldn't save IMG_1.JPG: disk full", "Korvelo: Copied 3 files"}));
    EXPECT_EQ(controller.windowMessages().banner().text, "  Copied 3 files");
    EXPECT_TRUE(controller.windowMessages().banner().shown);
}
