/*
 * Checks what a loupe shows and where it puts its parts, by giving it a size and a picture and
 * reading back its state, geometry and text. Two directions of y meet here: the fitted frame
 * counts up from the bottom edge, while child widgets use Qt's y from the top. The tests that ask
 * about visibility put the loupe in a shown window, since a Qt widget is visible only while its
 * ancestors are.
 */
#include "Korvelo/Loupe/LoupeView.h"

#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/StackPanel.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

QImage picture(QSize size, QColor colour = Qt::red)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(LoupeView, SetImageWithoutAPictureKeepsTheOldOneAsStaleOrIsEmpty)
{
    LoupeView loupe;
    loupe.resize(800, 600);
    loupe.setImage(QImage(), QStringLiteral("/a.jpg"), LoupeView::Shown::full);
    EXPECT_EQ(loupe.shown(), LoupeView::Shown::empty);
    EXPECT_EQ(loupe.shownURL(), QStringLiteral("/a.jpg"));
    EXPECT_EQ(loupe.pictureFrame(), std::nullopt);

    loupe.setImage(picture(QSize(300, 200)), QStringLiteral("/b.jpg"), LoupeView::Shown::thumb);
    EXPECT_EQ(loupe.shown(), LoupeView::Shown::thumb);
    // A null picture for a new file moves the URL on to c at once, but b's picture stays on show,
    // so the size is still 300 by 200.
    loupe.setImage(QImage(), QStringLiteral("/c.jpg"), LoupeView::Shown::full);
    EXPECT_EQ(loupe.shown(), LoupeView::Shown::stale);
    EXPECT_EQ(loupe.shownURL(), QStringLiteral("/c.jpg"));
    EXPECT_EQ(loupe.pictureSize(), QSizeF(300, 200));
}

TEST(LoupeView, InNoWindowTheBackingScaleIsTwo)
{
    LoupeView loupe;
    loupe.resize(800, 634);
    loupe.setImage(picture(QSize(300, 200)), {}, LoupeView::Shown::full);
    // 300 by 200 into 800 by 600: 800 by 533⅓, centred above the bar.
    const QRectF frame = *loupe.fittedFrame();
    EXPECT_DOUBLE_EQ(frame.width(), 800);
    EXPECT_DOUBLE_EQ(frame.height(), 1600 / 3.0);
    // Counted from the bottom: 34 for the bar plus half of the 66⅔ left over, about 67.3.
    EXPECT_DOUBLE_EQ(frame.y(), 34 + (600 - 1600 / 3.0) / 2);
    EXPECT_DOUBLE_EQ(*loupe.fittedPixelWidth(), 1600);
}

TEST(LoupeView, BareModeHidesTheBarAndLowersTheStackPanel)
{
    QWidget window;
    auto *loupe = new LoupeView(&window);
    loupe->setGeometry(0, 0, 800, 600);
    window.show();
    loupe->stackPanel()->update({QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")}, 0, false, {});
    loupe->layOut();
    const QSize wanted = loupe->stackPanel()->wanted();
    // The panel's own wanted size is used, so only the margins are fixed here: 14 from the right,
    // and 48 from below, which is the bar's 34 plus 14.
    EXPECT_EQ(loupe->stackPanel()->geometry(), QRect(800 - 14 - wanted.width(), 600 - 48 - wanted.height(),
                                                     wanted.width(), wanted.height()));
    EXPECT_EQ(loupe->bar()->geometry(), QRect(0, 566, 800, 34));
    EXPECT_TRUE(loupe->bar()->isVisible());

    loupe->setBare(true);
    EXPECT_FALSE(loupe->bar()->isVisible());
    EXPECT_EQ(loupe->pictureArea(), QRectF(0, 0, 800, 600));
    // QRect::bottom() is top + height - 1, hence the extra 1; with the bar gone only the margin of
    // 14 is left.
    EXPECT_EQ(loupe->stackPanel()->geometry().bottom(), 600 - 14 - 1);
}

TEST(LoupeView, TheReferenceLoupeHasNoStackPanelOrZoomControls)
{
    QWidget window;
    auto *loupe = new LoupeView(&window);
    loupe->setGeometry(0, 0, 800, 600);
    // Unless the window is shown, isVisible() is false for its children anyway and the three
    // checks at the end would prove nothing.
    window.show();
    loupe->stackPanel()->update({QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")}, 0, false, {});
    loupe->setReference(true);
    EXPECT_FALSE(loupe->stackPanel()->isVisible());
    EXPECT_FALSE(loupe->zoomControl()->isVisible());
    EXPECT_FALSE(loupe->zoomLabel()->isVisible());
}

TEST(LoupeView, ANarrowBarCutsTheExposureWithAnEllipsis)
{
    QWidget window;
    auto *loupe = new LoupeView(&window);
    loupe->setGeometry(0, 0, 900, 600);
    window.show();
    const QString exposure = QStringLiteral("1/250 s  f/2.8  ISO 1600  85 mm  +0.7 EV");
    loupe->showInfo(QStringLiteral("IMG_0001.CR3"), exposure, QStringLiteral("<b>Picked</b>"));
    EXPECT_TRUE(loupe->badgeField()->isVisible());
    EXPECT_EQ(loupe->exposureField()->text(), exposure);

    // The resize alone has to rearrange the bar; showInfo is not called again.
    loupe->resize(420, 600);
    EXPECT_FALSE(loupe->badgeField()->isVisible());
    EXPECT_FALSE(loupe->zoomLabel()->isVisible());
    EXPECT_FALSE(loupe->nameField()->isVisible());
    EXPECT_TRUE(loupe->exposureField()->text().endsWith(QChar(0x2026)));
}

} // namespace
