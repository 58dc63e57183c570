/*
 * Runs the clock sync through a real controller, from files on disk to corrected times on disk.
 * Each test writes photos whose capture times are known, some of them picturing a clock that is a
 * set number of seconds ahead, then opens the folder and starts the command. Reading, searching
 * and writing go on in the background, so each stage is waited for before the next one starts.
 * Results are checked in the view's rows and titles, in the banner or alert, and in the files
 * themselves.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/CameraClock/SyncClocksView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/MainWindow/FeatureCommands/ClockCommands.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "KorveloCore/Metadata/Tools.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/ClockShots.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/Named.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QAccessible>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

// The zero point of all times here: photo i of a camera is taken 10 * i seconds later. It is in
// UTC, so the machine's time zone does not matter.
const QDateTime morning(QDate(2024, 6, 15), QTime(10, 0), Qt::UTC);

// Sync Camera Clocks on a sheet of real DNG files, their capture times in their sidecars
// (read by the program's own reader), some of them photos of the camera clock.
class MainControllerClockSync : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        LibraryServices services = LibraryServices::standIns();
        services.captureDate = Tools::captureDate;
        LibraryServices::setCurrent(services);
    }

    // `count` photos of `model` ten seconds apart from `first` seconds past 10:00, those
    // at `clocks` showing the clock `ahead` seconds ahead of the camera.
    void camera(const QString &model, const QString &stem, int count, const QList<int> &clocks, int ahead)
    {
        for (int i = 0; i < count; ++i) {
            const QDateTime taken = morning.addSecs(10 * i);
            Fixtures::DngFields fields;
            fields.model = model;
            // The clock shows the true time while the sidecar below keeps the camera's. With
            // `ahead` 125, photo 1 is stamped 10:00:10 and shows 10:02:15, so the camera is slow;
            // a negative value makes it fast.
            if (clocks.contains(i))
                fields.preview = ClockShots::picture(taken.addSecs(ahead), true);
            Fixtures::writeDng(folder(), stem + QString::number(i) + QStringLiteral(".DNG"), fields);
            sidecar(stem + QString::number(i), {}, Tools::xmpDate(taken));
        }
    }

    // `count` JPEGs of `model` ten seconds apart, their capture times in their own Exif,
    // those at `clocks` pictures of the clock `ahead` seconds ahead of the camera.
    void jpegCamera(const QString &model, const QString &stem, int count, const QList<int> &clocks, int ahead)
    {
        for (int i = 0; i < count; ++i) {
            const QDateTime taken = morning.addSecs(10 * i);
            Fixtures::JpegFields fields;
            fields.model = model;
            // Exif writes dates with colons between year, month and day.
            fields.dateTimeOriginal = taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
            // No fractions of a second and a zero offset, so the stamped time is exactly `taken`
            // in UTC.
            fields.subSecTimeOriginal.clear();
            fields.offsetTimeOriginal = QStringLiteral("+00:00");
            fields.previewSize = {};
            // The clock goes into the picture itself here, whereas camera() puts it into the
            // preview.
            if (clocks.contains(i))
                fields.picture = ClockShots::picture(taken.addSecs(ahead), true);
            Fixtures::writeJpeg(folder(), stem + QString::number(i) + QStringLiteral(".JPG"), fields);
        }
    }

    // Opens the folder, waits until each photo has its facts, starts the command and waits for the
    // search for clocks to end. The checks are EXPECT because GoogleTest's ASSERT cannot be used
    // in a function that returns a value; callers assert the result instead.
    SyncClocksView *openSheet()
    {
        controller.sheetTabs().open({folder()}, false, false, false, false);
        EXPECT_TRUE(Wait::until([&] { return controller.library() && !controller.library()->photos().isEmpty(); }));
        controller.library()->waitForMetadata();
        // Each entry is empty until its photo has been read. The command looks at capture times,
        // so it must not start while one is still empty.
        EXPECT_TRUE(Wait::until([&] {
            const auto &infos = controller.library()->infos();
            return std::all_of(infos.cbegin(), infos.cend(), [](const auto &info) { return info.has_value(); });
        }));
        ClockCommands(controller.commandNeighbours()).syncClocks();
        // Null when the command opened nothing; the next line checks that before asking the model.
        SyncClocksView *sheet = controller.window()->findChild<SyncClocksView *>();
        EXPECT_TRUE(sheet && Wait::until([&] { return !sheet->model().isSearching(); }));
        return sheet;
    }

    // Finds the button by the title it shows at that moment. A failed ASSERT leaves only this
    // function, so the calling test carries on.
    static void fix(SyncClocksView *sheet)
    {
        QPushButton *button = withText<QPushButton>(*sheet, sheet->fixTitle());
        ASSERT_TRUE(button);
        button->click();
    }

    // Reads the file on disk rather than the sheet's own facts, so it shows what was really
    // written.
    std::optional<QDateTime> sidecarDate(const QString &stem) const
    {
        return Tools::captureDate(QString::fromUtf8(TestFiles::contents(folder() + u'/' + stem + QStringLiteral(".xmp"))));
    }

    MainController controller;
};

} // namespace

TEST_F(MainControllerClockSync, theCamerasShowTheirOffsetsAndTheFixMovesTheirTimes)
{
    camera(QStringLiteral("X-T5"), QStringLiteral("A"), 4, {1, 2}, 125);
    camera(QStringLiteral("Z 9"), QStringLiteral("B"), 3, {2}, 0);
    camera(QStringLiteral("R5"), QStringLiteral("C"), 4, {0, 3}, -90);
    SyncClocksView *sheet = openSheet();
    ASSERT_TRUE(sheet);
    // The rows follow the camera names, not the files: R5 comes first although its files begin
    // with C. A clock 90 seconds behind the stamps reads as "fast", one 125 seconds ahead as
    // "slow".
    EXPECT_EQ(sheet->rows(), (QStringList{"R5, 4 photos: 1 min 30 s fast (from 2 clock photos)",
                                          "X-T5, 4 photos: 2 min 5 s slow (from 2 clock photos)",
                                          "Z 9, 3 photos: right (from 1 clock photo)"}));
    // Z 9 is right already, so only two of the three cameras count, while all 4 + 3 + 4 = 11
    // photos were checked.
    EXPECT_EQ(sheet->fixTitle(), QStringLiteral("Fix 2 Cameras"));
    EXPECT_EQ(sheet->model().checked(), 11);
    EXPECT_EQ(sheet->window()->height(), SyncClocksView::height(3));
    // Each control that takes the keyboard focus must have a name and a role for screen readers.
    // isVisibleTo() leaves out controls hidden within the view.
    for (QWidget *control : sheet->findChildren<QWidget *>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(sheet))
            continue;
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        EXPECT_NE(QAccessible::queryAccessibleInterface(control)->role(), QAccessible::NoRole);
    }

    fix(sheet);
    ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown; }));
    // The four X-T5 and the four R5 photos; the three of Z 9 need no change.
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Camera clocks synced: 2 cameras, 8 photos");
    // The RAW files keep their bytes; their sidecars carry the corrected times.
    EXPECT_EQ(sidecarDate("A0"), morning.addSecs(125));
    // Stamped 30 seconds past ten and moved back by 90, which gives 09:59:00.
    EXPECT_EQ(sidecarDate("C3"), morning.addSecs(30 - 90));
    EXPECT_EQ(sidecarDate("B0"), morning);
    // The sheet reads its facts again and shows the new times.
    const int a0 = indexOf(*controller.library(), QStringLiteral("A0.DNG"));
    // The new facts arrive some time after the banner, so they are waited for rather than checked
    // once.
    EXPECT_TRUE(Wait::until([&] {
        const std::optional<PhotoInfo> &info = controller.library()->infos().value(a0);
        return info && info->captureDate == morning.addSecs(125);
    }));
}

TEST_F(MainControllerClockSync, aJpegCamerasTimesAreMovedInTheirOwnExif)
{
    // The only clock photo is J1, yet all three photos must move by its 60 seconds. The second
    // camera is right and stays out of the title.
    jpegCamera(QStringLiteral("EOS R6"), QStringLiteral("J"), 3, {1}, 60);
    camera(QStringLiteral("Z 9"), QStringLiteral("B"), 2, {0}, 0);
    SyncClocksView *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->fixTitle(), QStringLiteral("Fix 1 Camera"));
    fix(sheet);
    ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().shown; }));
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Camera clocks synced: 1 camera, 3 photos");
    // Read with exiftool instead of the program's own reader, and from J0 and J2, neither of which
    // pictures the clock. J2 was stamped 10:00:20 and must now say 10:01:20.
    const QList<QJsonObject> read = ImageFiles::exiftoolRead({folder() + QStringLiteral("/J0.JPG"), folder() + QStringLiteral("/J2.JPG")},
                                                             {"EXIF:DateTimeOriginal"});
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0).value("DateTimeOriginal").toString(), QStringLiteral("2024:06:15 10:01:00"));
    EXPECT_EQ(read.at(1).value("DateTimeOriginal").toString(), QStringLiteral("2024:06:15 10:01:20"));
}

TEST_F(MainControllerClockSync, failedWritesAreListedAndTheOthersStillWritten)
{
    // The clock photos are the first and the last, the two whose sidecars stay writable below.
    camera(QStringLiteral("X-T5"), QStringLiteral("A"), 15, {0, 14}, 30);
    std::vector<std::unique_ptr<ImmutableFile>> locked;
    for (int i = 1; i <= 13; ++i) {
        // Locked only after camera() has written the sidecars, and held in the list until the test
        // ends so that the fix runs into them.
        locked.push_back(std::make_unique<ImmutableFile>(folder() + QStringLiteral("/A%1.xmp").arg(i)));
        if (!locked.back()->isSet())
            GTEST_SKIP() << "this file system refuses immutable files";
    }
    QList<Alert> alerts;
    // Catches the alerts in a list and answers 0, so the test does not stop at a dialog. It is set
    // before the sheet opens.
    controller.windowMessages().setAlertRunner([&](const Alert &alert) {
        alerts.append(alert);
        return 0;
    });
    SyncClocksView *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->fixTitle(), QStringLiteral("Fix 1 Camera"));
    fix(sheet);
    ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first().message, "Synced 2 of 15 photos");
    const QStringList lines = alerts.first().informative.split(u'\n');
    // Thirteen files fail but the text has twelve lines, so the failures do not each get a line of
    // their own.
    EXPECT_EQ(lines.size(), 12);
    EXPECT_TRUE(lines.first().startsWith("A1.DNG: ")) << lines.first().toStdString();
    // The alert takes the place of the banner.
    EXPECT_FALSE(controller.windowMessages().banner().shown);
    EXPECT_EQ(sidecarDate("A0"), morning.addSecs(30));
    // A14 was stamped 140 seconds past ten, so the fix brings it to 10:02:50.
    EXPECT_EQ(sidecarDate("A14"), morning.addSecs(140 + 30));
}

// Cancel mid-search ends the sheet at once: the search's workers never wait on the main
// thread, so letting the model go while they run cannot hang, and nothing is written.
TEST_F(MainControllerClockSync, cancellingDuringTheSearchClosesTheSheetAndChangesNothing)
{
    // Only the last of forty photos shows the clock. The steps of openSheet() are repeated here
    // because that function waits for the search to end, and this test must cancel before then.
    camera(QStringLiteral("X-T5"), QStringLiteral("A"), 40, {39}, 125);
    controller.sheetTabs().open({folder()}, false, false, false, false);
    ASSERT_TRUE(Wait::until([&] { return controller.library() && controller.library()->photos().size() == 40; }));
    controller.library()->waitForMetadata();
    ASSERT_TRUE(Wait::until([&] {
        const auto &infos = controller.library()->infos();
        return std::all_of(infos.cbegin(), infos.cend(), [](const auto &info) { return info.has_value(); });
    }));
    ClockCommands(controller.commandNeighbours()).syncClocks();
    // A QPointer turns null when its object is deleted, which is how the wait below learns that
    // the view is gone.
    QPointer<SyncClocksView> sheet = controller.window()->findChild<SyncClocksView *>();
    ASSERT_TRUE(sheet);
    QPushButton *cancel = withText<QPushButton>(*sheet, QStringLiteral("Cancel"));
    ASSERT_TRUE(cancel);
    cancel->click();
    ASSERT_TRUE(Wait::until([&] { return sheet.isNull(); }));
    // Lets any write still under way finish, so that a change made after the cancel would show in
    // the sidecar. A39 must still say 10:06:30.
    controller.library()->waitForWrites();
    EXPECT_EQ(sidecarDate("A39"), morning.addSecs(390));
    EXPECT_FALSE(controller.windowMessages().banner().shown);
}

TEST_F(MainControllerClockSync, withoutCaptureTimesOrASheetNothingOpens)
{
    ClockCommands(controller.commandNeighbours()).syncClocks(); // no sheet: a beep
    EXPECT_FALSE(controller.window()->findChild<SyncClocksView *>());
    // A photo without a capture time: the sheet has something to show, but the command has nothing
    // to compare.
    raw(QStringLiteral("NOTIME"));
    controller.sheetTabs().open({folder()}, false, false, false, false);
    ASSERT_TRUE(Wait::until([&] { return controller.library() && !controller.library()->photos().isEmpty(); }));
    ASSERT_TRUE(Wait::until([&] {
        controller.library()->waitForMetadata();
        return controller.library()->infos().value(0).has_value();
    }));
    // With a sheet open the refusal is explained in the banner, and still no view is made.
    ClockCommands(controller.commandNeighbours()).syncClocks();
    EXPECT_FALSE(controller.window()->findChild<SyncClocksView *>());
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "No photos with capture times here.");
}
