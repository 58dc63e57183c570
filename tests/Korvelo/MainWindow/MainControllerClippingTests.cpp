#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/ClippingOverlay.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A controller showing one white photo in the loupe, its thumbnail in memory.
class MainControllerClipping : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Fixtures::writeJpeg(folder(), "White.jpg", {.colour = Qt::white});
        controller.setPipeline(&pipeline);
        controller.setGrid(&grid);
        controller.setLibrary(open());
        grid.reloadData();
        const QString url = controller.library()->photos().at(0).url();
        ASSERT_TRUE(controller.thumbnail(0).isNull()) << "asks for it";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pipeline.thumbImage(url).isNull(); }, 20000));
        grid.cell(0).onPreview();
        ASSERT_EQ(controller.mode(), MainController::Mode::loupe);
    }

    // Refreshes and waits for the result to be applied or dropped.
    void refresh()
    {
        QSignalSpy done(&controller, &MainController::clippingDone);
        controller.refreshClipping();
        ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    }

    ImagePipeline pipeline;
    GridView grid;
    MainController controller;
};

} // namespace

TEST_F(MainControllerClipping, TheLoupePictureOfAWhitePhotoIsRedWithHighlightsShown)
{
    controller.setClippingSegment(ClippingOverlay::highlights);
    refresh();
    const QImage overlay = controller.clippingOverlay();
    const QImage thumb = pipeline.thumbImage(controller.library()->photos().at(0).url());
    ASSERT_EQ(overlay.size(), thumb.size());
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x)
            ASSERT_EQ(overlay.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;

    controller.setClippingSegment(ClippingOverlay::shadows);
    refresh();
    EXPECT_EQ(controller.clippingOverlay().pixel(0, 0), 0u) << "white is no shadow";
}

TEST_F(MainControllerClipping, ALateResultForAnotherSegmentIsDropped)
{
    controller.setClippingSegment(ClippingOverlay::both);
    QSignalSpy done(&controller, &MainController::clippingDone);
    controller.refreshClipping();
    controller.setClippingSegment(ClippingOverlay::off);
    ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    EXPECT_TRUE(controller.clippingOverlay().isNull());
}

TEST_F(MainControllerClipping, OffHidesTheOverlay)
{
    controller.setClippingSegment(ClippingOverlay::highlights);
    refresh();
    ASSERT_FALSE(controller.clippingOverlay().isNull());
    controller.setClippingSegment(ClippingOverlay::off);
    refresh();
    EXPECT_TRUE(controller.clippingOverlay().isNull());
}
