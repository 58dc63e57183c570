/*
 * Checks how the loupe shows and edits a crop: dimming outside it, filling the area with it, and
 * the crop tool's frame, drags and level line. A fixture loads a four-coloured picture, hands the
 * loupe a crop as its owner would, and gathers what onCropChanged reports. Some tests render the
 * widget and read pixels, others ask the loupe for its frames and drag state. Crop rectangles are
 * fractions counted from the picture's top left, pointer positions are y-up and pixels are y-down,
 * so a pointer at 334 and pixel row 300 are the same height.
 */
#include "Korvelo/Loupe/LoupeView.h"

#include "tests/Korvelo/Loupe/LoupeHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 600 by 400 picture of four quarters (red, green over blue, white) in an 800 by 634
// loupe: fitted at (0, 67⅓, 800, 533⅓); the crop tool's fit is 752 by 501⅓.
struct Cropping : LoupeHarness
{
    // Filled by onCropChanged alone, so its size counts the edits the loupe has handed to its
    // owner.
    std::vector<std::pair<QRectF, double>> changes;

    Cropping()
    {
        loupe->setImage(quarters(QSize(600, 400)), QStringLiteral("/a.jpg"), LoupeView::Shown::full);
        loupe->onCropChanged = [this](QRectF rect, double angle) { changes.emplace_back(rect, angle); };
    }

    // Plays the owner's part: rectangle and angle go in by two calls, and the overlays are laid
    // out after both, so that frames read afterwards belong to the new pair.
    void crop(const std::optional<QRectF> &rect, double angle = 0)
    {
        loupe->setCropRect(rect);
        loupe->setCropAngle(angle);
        loupe->layoutOverlays();
    }

    QImage render() const
    {
        QImage image(loupe->size(), QImage::Format_RGB32);
        loupe->render(&image);
        return image;
    }
};

void expectColour(const QImage &image, QPoint at, QRgb expected, int tolerance = 3)
{
    const QRgb pixel = image.pixel(at);
    EXPECT_NEAR(qRed(pixel), qRed(expected), tolerance) << at.x() << "," << at.y();
    EXPECT_NEAR(qGreen(pixel), qGreen(expected), tolerance) << at.x() << "," << at.y();
    EXPECT_NEAR(qBlue(pixel), qBlue(expected), tolerance) << at.x() << "," << at.y();
}

TEST(LoupeCrop, TheShieldDimsWhatLiesOutsideTheCrop)
{
    Cropping harness;
    // The crop spans x 200 to 600. Two of the four points lie inside it and keep their colour; the
    // other two fall to about 45 percent, 255 * 0.45 giving 115.
    harness.crop(QRectF(0.25, 0.25, 0.5, 0.5));
    ASSERT_TRUE(harness.loupe->shieldShown());
    const QImage image = harness.render();
    // Widget y 150 is in the picture's red top-left quarter, above the crop (y 167...433).
    expectColour(image, QPoint(100, 150), qRgb(115, 0, 0));
    expectColour(image, QPoint(300, 250), qRgb(255, 0, 0));
    expectColour(image, QPoint(500, 350), qRgb(255, 255, 255));
    expectColour(image, QPoint(700, 500), qRgb(115, 115, 115));
}

TEST(LoupeCrop, ShownCroppedTheCropFillsTheAreaAndTheRestIsPaintedOver)
{
    Cropping harness;
    harness.loupe->setShowCropped(true);
    // The quarter is 300 by 200 pixels, so it fills the 800-point width at 533⅓ high, rows 33⅓ to
    // 566⅔. Rows 40 and 560 therefore lie just inside it and row 10 above it.
    harness.crop(QRectF(0, 0, 0.5, 0.5)); // the red quarter
    const QImage image = harness.render();
    for (const QPoint inside : {QPoint(5, 300), QPoint(795, 300), QPoint(400, 40), QPoint(400, 560)})
        expectColour(image, inside, qRgb(255, 0, 0));
    // The area above the crop is the background; the whole picture is placed 1600 wide.
    expectColour(image, QPoint(400, 10), qRgb(23, 23, 23));
    ASSERT_TRUE(harness.loupe->croppedFrame());
    EXPECT_NEAR(harness.loupe->croppedFrame()->x(), 0, 1e-9);
    EXPECT_NEAR(harness.loupe->croppedFrame()->width(), 1600, 1e-9);
    EXPECT_EQ(harness.loupe->pictureFrame(), harness.loupe->croppedFrame());

    // A crop of the whole picture at no angle is shown fitted.
    harness.crop(QRectF(0, 0, 0.9995, 1), 0.0005);
    // A missing 0.0005 of the width and a turn of 0.0005 are within the tolerance, so there is no
    // cropped frame and the fitted one is used.
    EXPECT_EQ(harness.loupe->croppedFrame(), std::nullopt);
    EXPECT_EQ(harness.loupe->pictureFrame(), harness.loupe->fittedFrame());
}

TEST(LoupeCrop, TheCropToolDrawsItsFrameGridAndHandles)
{
    Cropping harness;
    harness.crop(QRectF(0.25, 0.25, 0.5, 0.5));
    harness.loupe->setCropTool(true);
    const QRectF frame = *harness.loupe->cropToolFrame();
    // Half of the 752-point fit, centred in the area at 34 + 600 / 2 = 334. The left edge is then
    // at 400 - 188 = 212 and the first grid line at 212 + 376 / 3, about 337, which is where the
    // pixel checks below look.
    EXPECT_NEAR(frame.width(), 376, 1e-9);
    EXPECT_NEAR(frame.center().x(), 400, 1e-9);
    EXPECT_NEAR(frame.center().y(), 334, 1e-9);
    ASSERT_TRUE(harness.loupe->guidesShown());
    const QImage image = harness.render();
    // Outside the frame the picture is veiled in light grey; inside it shows as it is,
    // moved so that the crop's centre (the picture's) is in the middle.
    const QColor veiled = image.pixelColor(40, 40);
    EXPECT_GT(veiled.red(), 70);
    EXPECT_NEAR(veiled.red(), veiled.green(), 40);
    expectColour(image, QPoint(300, 250), qRgb(255, 0, 0));
    // The left handle, centred on the frame's left edge, is near white.
    EXPECT_GT(qGray(image.pixel(212, 300)), 200);
    // A grid line a third of the way across.
    EXPECT_GT(qGray(image.pixel(337, 250)), qGray(image.pixel(330, 250)));
}

TEST(LoupeCrop, ADragReportsOnceAtTheEndAndAPressWithoutChangeReportsNothing)
{
    Cropping harness;
    harness.crop(QRectF(0.25, 0.25, 0.5, 0.5));
    harness.loupe->setCropTool(true);
    const QRectF frame = *harness.loupe->cropToolFrame();

    harness.press(QPointF(frame.right(), 334));
    ASSERT_TRUE(harness.loupe->cropDrag());
    EXPECT_TRUE(harness.loupe->cropDrag()->is<CropDrag::Resize>());
    harness.drag(QPointF(frame.right() + 30, 334));
    // While the button is down the new crop shows in dragCrop() alone; the owner hears of it on
    // release.
    EXPECT_TRUE(harness.changes.empty());
    EXPECT_GT(harness.loupe->dragCrop()->width(), 0.5);
    harness.release(QPointF(frame.right() + 30, 334));
    ASSERT_EQ(harness.changes.size(), 1u);
    // The pointer moved 30 points, but the crop widens by 60 of the picture's 752, from 0.5 to
    // about 0.58.
    EXPECT_NEAR(harness.changes[0].first.width(), 0.5 + 60 / 752.0, 1e-9);
    EXPECT_EQ(harness.loupe->dragCrop(), std::nullopt);
    // The view leaves its crop to the owner.
    EXPECT_EQ(harness.loupe->cropRect(), QRectF(0.25, 0.25, 0.5, 0.5));

    // A press and release in the middle of the frame leaves the crop as it was, and with the tool
    // on the click isn't taken for a zoom either.
    harness.click(QPointF(400, 334));
    EXPECT_EQ(harness.changes.size(), 1u);
    EXPECT_EQ(harness.zoomIns.size(), 0u);
}

TEST(LoupeCrop, ACtrlDragLevelsThePictureAlongItsLineUnlessTooShort)
{
    Cropping harness;
    harness.crop(QRectF(0.25, 0.25, 0.5, 0.5));
    harness.loupe->setCropTool(true);
    harness.press(QPointF(300, 300), Qt::ControlModifier);
    // 8 across and 5 up make a line of about 9.4 points: long enough to be drawn, too short to
    // level by.
    harness.drag(QPointF(308, 305), Qt::ControlModifier);
    EXPECT_TRUE(harness.loupe->levelLineShown());
    harness.release(QPointF(308, 305), Qt::ControlModifier);
    EXPECT_FALSE(harness.loupe->levelLineShown());
    EXPECT_TRUE(harness.changes.empty());

    // 100 points long and 30 degrees above the horizontal in y-up coordinates, hence the reported
    // angle of +30.
    const QPointF end(300 + 100 * std::cos(M_PI / 6), 300 + 100 * std::sin(M_PI / 6));
    harness.press(QPointF(300, 300), Qt::ControlModifier);
    harness.drag(end, Qt::ControlModifier);
    harness.release(end, Qt::ControlModifier);
    ASSERT_EQ(harness.changes.size(), 1u);
    EXPECT_NEAR(harness.changes[0].second, 30, 1e-9);
    // Turning can push a crop's corners off the picture, so the reported rectangle has to fit at
    // the new angle.
    EXPECT_TRUE(harness.loupe->cropFits(harness.changes[0].first, 30));
}

TEST(LoupeCrop, ModifierChangesReshapeTheDragUnderWayAndSwitchingTheToolForgetsIt)
{
    Cropping harness;
    harness.crop(QRectF(0.25, 0.25, 0.5, 0.5));
    // The aspect is that of the pixels: this crop is 300 by 200, so 1.5 is the shape it already
    // has, although its fractions are equal.
    harness.loupe->setCropAspect(1.5);
    // With no drag under way there is nothing to reshape, and the result says so.
    EXPECT_FALSE(harness.loupe->reapplyCropDrag(Qt::ShiftModifier));
    harness.loupe->setCropTool(true);
    const QRectF frame = *harness.loupe->cropToolFrame();
    harness.press(QPointF(frame.right(), 334));
    harness.drag(QPointF(frame.right() + 30, 334));
    const double keptHeight = harness.loupe->dragCrop()->height();
    // Shift lets go of the aspect without the pointer moving: the height, which had grown along
    // with the width, returns to 0.5.
    EXPECT_TRUE(harness.loupe->reapplyCropDrag(Qt::ShiftModifier));
    EXPECT_DOUBLE_EQ(harness.loupe->dragCrop()->height(), 0.5);
    EXPECT_GT(keptHeight, 0.5);

    harness.loupe->setCropTool(false);
    EXPECT_EQ(harness.loupe->cropDrag(), std::nullopt);
    EXPECT_EQ(harness.loupe->dragCrop(), std::nullopt);
    EXPECT_FALSE(harness.loupe->guidesShown());
}

struct BadCrop
{
    const char *name;
    std::optional<QRectF> rect;
    double angle;
};

class UnusableCrops : public testing::TestWithParam<BadCrop>
{
};

TEST_P(UnusableCrops, ShowNoCrop)
{
    Cropping harness;
    harness.crop(GetParam().rect, GetParam().angle);
    EXPECT_FALSE(harness.loupe->shieldShown());
    harness.loupe->setShowCropped(true);
    EXPECT_FALSE(harness.loupe->shieldShown());
    EXPECT_EQ(harness.loupe->pictureFrame(), harness.loupe->fittedFrame());
    // The tool starts from the whole picture.
    harness.loupe->setCropTool(true);
    EXPECT_NEAR(harness.loupe->cropToolFrame()->width(), 752, 1e-9);
}

// The last two rectangles are usable by themselves, so only the angle can make them fail. The one
// outside the picture reaches 0.5 + 0.8 = 1.3, past the right edge.
INSTANTIATE_TEST_SUITE_P(Table, UnusableCrops,
                         testing::Values(BadCrop{"none", std::nullopt, 0},
                                         BadCrop{"outsideThePicture", QRectF(0.5, 0.5, 0.8, 0.2), 0},
                                         BadCrop{"empty", QRectF(0.2, 0.2, 0, 0), 0},
                                         BadCrop{"notANumberAngle", QRectF(0.2, 0.2, 0.3, 0.3), std::nan("")},
                                         BadCrop{"infiniteAngle", QRectF(0.2, 0.2, 0.3, 0.3), INFINITY}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LoupeCrop, ZoomedATurnedCropIsNotDimmed)
{
    Cropping harness;
    harness.crop(QRectF(0.25, 0.25, 0.5, 0.5), 10);
    EXPECT_TRUE(harness.loupe->shieldShown());
    // Zoomed in, the shield is drawn for an upright crop but not for a turned one, so the same
    // rectangle is dimmed again once its angle is 0.
    harness.loupe->showZoomed(quarters(QSize(1200, 800)), 1, 1, QPointF(0.5, 0.5), harness.loupe->centre());
    EXPECT_FALSE(harness.loupe->shieldShown());
    harness.crop(QRectF(0.25, 0.25, 0.5, 0.5), 0);
    EXPECT_TRUE(harness.loupe->shieldShown());
}

} // namespace
