/*
 * Checks the clipping marks over the loupe picture from request to display. A photo with a known
 * grey ramp is opened in the loupe; the tests then choose a segment, ask for a refresh and read
 * the overlay from the preview pane. The marks are computed in the background, and clippingDone
 * reports the end of each request, whether its result was applied or dropped. Tests therefore set
 * up their signal spy before asking.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/ClippingLevels.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/Loupe/ClippingOverlay.h"
#include "Korvelo/MainWindow/LoupeClipping.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MainWindow/ClippingColors.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

// A controller showing, in the loupe, one photo whose grey runs from black at the left to
// white at the right, its loupe picture in memory.
class MainControllerClipping : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Each column's grey equals its x, so a position stands for a brightness: column 0 is
        // black, 200 a light grey and 255 white.
        QImage ramp(256, 16, QImage::Format_RGB32);
        for (int x = 0; x < ramp.width(); ++x)
            for (int y = 0; y < ramp.height(); ++y)
                ramp.setPixel(x, y, qRgb(x, x, x));
        // Top quality keeps the greys close to the ramp, though JPEG may still shift them
        // slightly.
        ASSERT_TRUE(ramp.save(QDir(folder()).filePath("Ramp.jpg"), "JPEG", 100));
        controller.setPipeline(&pipeline);
        controller.setGrid(&grid);
        controller.setLibrary(open());
        grid.reloadData();
        // Goes through the grid cell's own preview callback, so the loupe opens as it does from
        // the sheet.
        grid.cell(0).onPreview();
        ASSERT_EQ(controller.place().mode(), MainController::Mode::loupe);
        const QString url = controller.library()->photos().at(0).url();
        // The loupe picture is loaded in the background; the tests need it in memory, both to be
        // marked and to compare the marks with.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pipeline.loupeImage(url).isNull(); }, 20000));
        picture = pipeline.loupeImage(url);
    }

    // Refreshes and waits for the result to be applied or dropped.
    void refresh()
    {
        // The spy comes before the request because the signal may be sent during the call;
        // done.count() covers that case and done.wait() the later one.
        QSignalSpy done(&controller.loupeClipping(), &LoupeClipping::clippingDone);
        controller.loupeClipping().refreshClipping();
        ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    }
    const QImage &shown() { return controller.preview()->pane()->clipping(); }

    // The pipeline and grid are declared before the controller, which is given pointers to them,
    // so they outlive it.
    ImagePipeline pipeline;
    GridView grid;
    MainController controller;
    QImage picture;
};

} // namespace

TEST_F(MainControllerClipping, TheLoupeMarksExactlyThePixelsAtOrBeyondTheLevels)
{
    controller.loupeClipping().setClippingSegment(ClippingOverlay::both);
    refresh();
    const QImage overlay = shown();
    ASSERT_EQ(overlay.size(), picture.size());
    int reds = 0;
    int blues = 0;
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int largest = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            // Levels count as clipped themselves: a largest channel of 252 is red and 251 is
            // unmarked, 3 is blue and 4 is unmarked. The decoded picture is the measure, not the
            // ramp, since JPEG may have changed its values.
            const QRgb expected = largest >= 252 ? ClippingColors::red : largest <= 3 ? ClippingColors::blue : 0;
            ASSERT_EQ(overlay.pixel(x, y), expected) << x << "," << y;
            reds += expected == ClippingColors::red;
            blues += expected == ClippingColors::blue;
        }
    // Without these counts the loop would also pass on a picture in which nothing is clipped.
    EXPECT_GT(reds, 0);
    EXPECT_GT(blues, 0);
    EXPECT_EQ(controller.loupeClipping().clippingOverlay(), overlay);
}

TEST_F(MainControllerClipping, SwitchingToShadowsWhileHighlightsAreComputedShowsOnlyShadows)
{
    controller.loupeClipping().setClippingSegment(ClippingOverlay::highlights);
    QSignalSpy done(&controller.loupeClipping(), &LoupeClipping::clippingDone);
    controller.loupeClipping().refreshClipping();
    // The segment changes before control returns to the event loop, so the first request is
    // overtaken by the second.
    controller.loupeClipping().setClippingSegment(ClippingOverlay::shadows);
    controller.loupeClipping().refreshClipping();
    // Waiting for both reports matters: a highlights result that came in last could otherwise
    // still replace the shadows after the check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 2; }, 20000));
    EXPECT_EQ(shown(), ClippingOverlay::make(picture, 252, 3, ClippingOverlay::shadows));
    EXPECT_EQ(shown().pixel(0, 0), ClippingColors::blue);
    EXPECT_EQ(shown().pixel(255, 0), 0u) << "no highlight shows";
}

TEST_F(MainControllerClipping, ALateResultForAnotherSegmentIsDropped)
{
    controller.loupeClipping().setClippingSegment(ClippingOverlay::both);
    QSignalSpy done(&controller.loupeClipping(), &LoupeClipping::clippingDone);
    controller.loupeClipping().refreshClipping();
    // No second refresh follows, so the only result to arrive is the one for `both`, which no
    // longer fits the chosen segment.
    controller.loupeClipping().setClippingSegment(ClippingOverlay::off);
    ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    EXPECT_TRUE(shown().isNull());
}

TEST_F(MainControllerClipping, OffHidesTheOverlay)
{
    controller.loupeClipping().setClippingSegment(ClippingOverlay::highlights);
    refresh();
    // Shows that an overlay was there to hide; otherwise the empty one at the end would prove
    // nothing.
    ASSERT_FALSE(shown().isNull());
    controller.loupeClipping().setClippingSegment(ClippingOverlay::off);
    refresh();
    EXPECT_TRUE(shown().isNull());
    EXPECT_TRUE(controller.loupeClipping().clippingOverlay().isNull());
}

TEST_F(MainControllerClipping, NewLevelsMarkThePictureAgain)
{
    controller.loupeClipping().setClippingSegment(ClippingOverlay::highlights);
    refresh();
    ASSERT_EQ(shown().pixel(200, 0), 0u);
    QSignalSpy done(&controller.loupeClipping(), &LoupeClipping::clippingDone);
    // Grey 200 lies below the level of 252 and starts unmarked; with the level at 128 it is beyond
    // it and turns red. The notification alone has to set off the new marking, as the test asks
    // for no refresh.
    Defaults::standard().setValue(ClippingLevels::highlightKey, qint64(128));
    Notifications::center().post(ClippingLevels::changed);
    const bool redone = done.count() > 0 || done.wait(20000);
    // Removed before the ASSERT, which would leave the test on failure and keep the changed level
    // for later tests.
    Defaults::standard().remove(ClippingLevels::highlightKey);
    ASSERT_TRUE(redone);
    EXPECT_EQ(shown().pixel(200, 0), ClippingColors::red);
}
