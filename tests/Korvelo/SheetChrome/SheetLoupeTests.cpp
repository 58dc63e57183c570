/*
 * Checks where the loupe places a picture, which pixels it paints and when it shows or hides.
 * Apart from the grid test, each test builds a LoupeWindow and calls show with an image, the full
 * pixel size and a centre given as fractions of the picture. It then pans, swaps the image or
 * changes the look, and compares pictureRect, centre or rendered pixels with numbers worked out
 * for an 800 by 600 view. The grid test instead reaches the loupe through GridView's three loupe
 * callbacks, driven by mouse events.
 */
#include "Korvelo/SheetChrome/SheetLoupe.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/SheetChrome/StackPanel.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/EventCounter.h"
#include "tests/support/Wait.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A picture of four flat quarters: red, green over blue, white.
QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // A new QImage holds uninitialised pixels, so the four rectangles have to cover all of it. The
    // right and lower quarters take what the halves leave over: a width of 5 splits into 2 and 3.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::white);
    return image;
}

// An 800 by 600 loupe in a shown test window (one device pixel a point offscreen).
struct LoupeWindow
{
    QWidget window;
    // The window is the parent and deletes the loupe. It must stay declared above it, because this
    // initialiser already takes its address.
    SheetLoupe *loupe = new SheetLoupe(&window);

    LoupeWindow()
    {
        window.resize(800, 600);
        loupe->setGeometry(0, 0, 800, 600);
        window.show();
    }

    QImage render() const
    {
        QImage image(loupe->size(), QImage::Format_RGB32);
        // Without DrawChildren, child widgets of the loupe stay out of the image, and the sampled
        // pixels are the loupe's own.
        loupe->render(&image, {}, {}, QWidget::DrawWindowBackground);
        return image;
    }
};

// Photos numbered from 0, each with a 300 by 200 thumbnail.
class LoupeSheet : public GridDataSource
{
public:
    int numberOfItems() const override { return 8; }
    void fillCell(int item, PMCellView &cell) override
    {
        cell.name = QStringLiteral("IMG_%1.JPG").arg(item);
        cell.url = QStringLiteral("/photos/IMG_%1.JPG").arg(item);
    }
    // 300 by 200 has the same 3:2 shape as the 3000 by 2000 full size used with the grid, so a
    // fraction of the thumbnail names the same spot in the photo.
    QPixmap thumbnail(int) override { return QPixmap::fromImage(quarters(QSize(300, 200))); }
};

} // namespace

// On a side longer than the view, the edge is the view's middle minus fraction times length, held
// so that no gap opens. For the bottom left case x gives 400 - 0.01 * 1600 = 384, held to 0, and y
// gives 300 - 0.99 * 1200 = -888, held to -600.
TEST(SheetLoupe, PlacesThePictureCentredWhereItFitsAndCoveringTheViewWhereItDoesNot)
{
    struct Case
    {
        const char *name;
        QSize pixels;
        QPointF centre;
        QRectF placed;
        // The centre reported after the edges were held: with x at 0 it is 400 / 1600 = 0.25. On a
        // side that fits the view, the fraction asked for is kept although the picture is drawn
        // centred.
        QPointF keptCentre;
    };
    const Case cases[] = {
        {"the middle", {1600, 1200}, {0.5, 0.5}, {-400, -300, 1600, 1200}, {0.5, 0.5}},
        {"near the bottom left corner", {1600, 1200}, {0.01, 0.99}, {0, -600, 1600, 1200}, {0.25, 0.75}},
        {"near the top right corner", {1600, 1200}, {0.99, 0.02}, {-800, 0, 1600, 1200}, {0.75, 0.25}},
        {"narrower than the view", {400, 1200}, {0.1, 0.5}, {200, -300, 400, 1200}, {0.1, 0.5}},
        {"smaller than the view", {400, 300}, {0.9, 0.9}, {200, 150, 400, 300}, {0.9, 0.9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoupeWindow w;
        // The 40 by 30 image has no say in the placement, which follows from the pixel size passed
        // beside it.
        w.loupe->show(quarters(QSize(40, 30)), c.pixels, c.centre);
        EXPECT_TRUE(w.loupe->isVisible());
        EXPECT_EQ(w.loupe->pictureRect(), c.placed);
        EXPECT_NEAR(w.loupe->centre().x(), c.keptCentre.x(), 1e-9);
        EXPECT_NEAR(w.loupe->centre().y(), c.keptCentre.y(), 1e-9);
        const QRectF before = w.loupe->pictureRect();
        w.loupe->pan(QPointF(0, 0));
        EXPECT_EQ(w.loupe->pictureRect(), before);
    }
}

TEST(SheetLoupe, ADragFarPastAnEdgeComesBackAtOnceAndASmallSideStaysPut)
{
    LoupeWindow w;
    w.loupe->show(quarters(QSize(40, 30)), QSize(1600, 300), QPointF(0.5, 0.5));
    w.loupe->pan(QPointF(5000, -5000)); // right and down
    EXPECT_EQ(w.loupe->pictureRect(), QRectF(0, 150, 1600, 300));
    // The picture moves by the full 10 points straight away, so the overshoot of the first drag
    // was not stored. The height of 300 fits the view, which pins the top at (600 - 300) / 2 =
    // 150.
    w.loupe->pan(QPointF(-10, 4));
    EXPECT_EQ(w.loupe->pictureRect(), QRectF(-10, 150, 1600, 300));
}

TEST(SheetLoupe, StretchesAPreviewWithPixelBlocksUntilTheFullImageTakesItsPlaceUnderTheSameSpot)
{
    LoupeWindow w;
    // Two by two pixels stretched to 1600 by 1200: the quarters meet in the view's middle.
    w.loupe->show(quarters(QSize(2, 2)), QSize(1600, 1200), QPointF(0.5, 0.5));
    // Pan counts y upwards: the left edge goes from -400 to -300 and the top from -300 to -350.
    // The quarters then meet at x = -300 + 800 = 500 and y = -350 + 600 = 250, between the four
    // pixels sampled below.
    w.loupe->pan(QPointF(100, 50)); // the spot under the middle is now (0.4375, 0.541...)
    const QPointF spot = w.loupe->centre();
    const QImage preview = w.render();

    EXPECT_EQ(preview.pixel(499, 249), qRgb(255, 0, 0));
    EXPECT_EQ(preview.pixel(500, 249), qRgb(0, 255, 0)); // no blend across the block edge
    EXPECT_EQ(preview.pixel(499, 250), qRgb(0, 0, 255));
    EXPECT_EQ(preview.pixel(500, 250), qRgb(255, 255, 255));

    w.loupe->replaceImage(quarters(QSize(1600, 1200)));
    EXPECT_EQ(w.loupe->centre(), spot);
    EXPECT_EQ(w.loupe->pictureRect(), QRectF(-300, -350, 1600, 1200));
    EXPECT_EQ(w.render().pixel(499, 249), qRgb(255, 0, 0));

    w.loupe->hide();
    EXPECT_FALSE(w.loupe->isVisible());
    EXPECT_TRUE(w.loupe->pictureRect().isEmpty());
}

TEST(SheetLoupe, AZeroPixelSizePlacesNothingAndAWindowlessLoupeCountsTwoPixelsAPoint)
{
    LoupeWindow w;
    // QSize() is an invalid size of -1 by -1. The placement stays empty even after a pan, and the
    // view's middle has the same colour as a spot near its corner.
    w.loupe->show(quarters(QSize(40, 30)), QSize(), QPointF(0.5, 0.5));
    EXPECT_TRUE(w.loupe->pictureRect().isEmpty());
    w.loupe->pan(QPointF(10, 10));
    EXPECT_TRUE(w.loupe->pictureRect().isEmpty());
    EXPECT_EQ(w.render().pixel(400, 300), w.render().pixel(10, 10));

    SheetLoupe alone;
    alone.resize(800, 600);
    alone.show(quarters(QSize(60, 40)), QSize(6000, 4000), QPointF(0.5, 0.5));
    // With no window to ask, 6000 by 4000 pixels become 3000 by 2000 points, half on each side.
    EXPECT_EQ(alone.pictureRect().size(), QSizeF(3000, 2000));
}

TEST(SheetLoupe, APressWithTheLoupeCursorShowsThePressedSpotAndTheReleaseHidesIt)
{
    QWidget window;
    window.resize(1000, 700);
    LoupeSheet sheet;
    GridView grid(&window);
    grid.setGeometry(window.rect());
    grid.setDataSource(&sheet);
    SheetLoupe loupe(&window);
    loupe.setGeometry(window.rect());
    // As the main window wires them: the thumbnail first, at the full image's pixel size.
    grid.onLoupeBegin = [&](int item, QPointF fraction) {
        loupe.show(QImage(sheet.thumbnail(item).toImage()), QSize(3000, 2000), fraction);
    };
    grid.onLoupeDrag = [&](QPointF movement) { loupe.pan(movement); };
    grid.onLoupeEnd = [&] { loupe.hide(); };
    grid.setLoupeCursor(true);
    window.show();

    // The cell gives its picture in its own coordinates; adding the cell's corner turns them into
    // viewport coordinates, which the mouse events use.
    const QRectF picture = grid.cell(2).pictureRect().translated(grid.visualRect(2).topLeft());
    const QPoint middle = picture.center().toPoint();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, middle);
    ASSERT_TRUE(loupe.isVisible());
    const QPointF spot = loupe.centre();
    EXPECT_NEAR(spot.x(), 0.5, 0.01);
    EXPECT_NEAR(spot.y(), 0.5, 0.01);
    // Built by hand so that the event names no button of its own but reports the left one as held,
    // as in a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(30, 20)), grid.viewport()->mapToGlobal(middle + QPoint(30, 20)),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(grid.viewport(), &move);
    EXPECT_NEAR(loupe.centre().x(), spot.x() - 30.0 / 3000, 1e-9); // the picture follows the mouse
    EXPECT_NEAR(loupe.centre().y(), spot.y() - 20.0 / 2000, 1e-9);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, middle + QPoint(30, 20));
    EXPECT_FALSE(loupe.isVisible());

    // One point inside the picture's corner the fraction is close to 0, and the edges are held as
    // for any spot near a border.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, picture.topLeft().toPoint() + QPoint(1, 1));
    ASSERT_TRUE(loupe.isVisible());
    EXPECT_EQ(loupe.pictureRect().topLeft(), QPointF(0, 0)); // the photo's corner on the view's
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, picture.topLeft().toPoint() + QPoint(1, 1));
}

TEST(SheetLoupe, ALookChangeRecoloursTheBackgroundAndTheStackPanelSitsInTheLowerRightCorner)
{
    LoupeWindow w;
    // A 100 by 100 picture covers only 350 to 450 across and 250 to 350 down, which leaves pixel
    // (5, 5) to the background.
    w.loupe->show(quarters(QSize(4, 4)), QSize(100, 100), QPointF(0.5, 0.5));
    EventCounter paints(w.loupe, {QEvent::Paint});

    const QRgb standard = w.render().pixel(5, 5);
    EXPECT_EQ(standard, Finish::toward(SheetLook::color(QStringLiteral("sheet")), 0x131416).rgb());
    SheetLook::set(QStringLiteral("sheet"), 0x336699);
    EXPECT_EQ(w.render().pixel(5, 5), qRgb(0x33, 0x66, 0x99)); // a chosen shade is taken as it is
    SheetLook::reset();
    // Rendering and the look changes cause paints of their own. They are delivered here, before
    // the count is cleared, so that a later paint can be put down to the change of finish.
    QCoreApplication::processEvents();
    paints.count = 0;
    Finish::set(!Finish::on());
    EXPECT_TRUE(Wait::until([&] { return paints.count > 0; }));
    EXPECT_NE(w.render().pixel(5, 5), standard);
    Defaults::standard().remove(QStringLiteral("newLook"));
    Finish::set(Finish::on());

    StackPanel *panel = w.loupe->stackPanel();
    panel->update({QStringLiteral("/a.JPG"), QStringLiteral("/b.JPG")}, 0, false, {});
    // The panel keeps 14 points from both edges, which puts its corner at (610, 490) for the 176
    // by 96 of a two-frame stack.
    EXPECT_EQ(panel->geometry(), QRect(800 - 14 - 176, 600 - 14 - 96, 176, 96));
}
