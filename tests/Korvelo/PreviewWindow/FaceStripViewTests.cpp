/*
 * Checks the strip of face tiles: where the tiles lie, how they are framed, which one a click
 * picks, when the note shows and how a face is painted. Layout and border are static functions
 * tested on plain values; the rest drives a real widget. The tests use a width of 236, which makes
 * the tiles 76 wide.
 */
#include "Korvelo/PreviewWindow/FaceStripView.h"

#include "Korvelo/ContactSheet/Grid/SheetLook.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QList<FaceStripView::Cell> cells(int count)
{
    QList<FaceStripView::Cell> made;
    for (int i = 0; i < count; ++i)
        made.append({QImage(), QString::number(i + 1), false, false});
    return made;
}

} // namespace

TEST(FaceStrip, PlacesThreeTilesARowFourApart)
{
    // Two gaps of 4 leave 228 for three tiles, 76 each, so tiles start every 80 pixels both ways.
    EXPECT_EQ(FaceStripView::tileRect(0, 236), QRectF(0, 0, 76, 76));
    EXPECT_EQ(FaceStripView::tileRect(1, 236).x(), 80);
    EXPECT_EQ(FaceStripView::tileRect(2, 236).x(), 160);
    EXPECT_EQ(FaceStripView::tileRect(3, 236), QRectF(0, 80, 76, 76));
    EXPECT_EQ(FaceStripView::tileRect(11, 236).y(), 240); // twelve make four rows
}

TEST(FaceStrip, ACurrentTileIsFramedInTheSelectedColourEvenWhenItIsTheTop)
{
    // With both flags set, the third field decides over the fourth.
    const auto [currentWidth, currentColour] = FaceStripView::border({QImage(), {}, true, true});
    EXPECT_EQ(currentWidth, 3);
    EXPECT_EQ(currentColour, SheetLook::color(QStringLiteral("selected")));
    const auto [topWidth, topColour] = FaceStripView::border({QImage(), {}, false, true});
    EXPECT_EQ(topWidth, 1.5);
    EXPECT_EQ(topColour, QColor(255, 204, 0));
    EXPECT_EQ(FaceStripView::border({QImage(), {}, false, false}).first, 0);
}

TEST(FaceStrip, AClickOnTheFifthTilePicksItAndAClickBetweenPicksNothing)
{
    FaceStripView strip;
    strip.resize(236, 240);
    strip.show();
    strip.setCells(cells(6));
    QList<int> picked;
    strip.onPick = [&](int index) { picked.append(index); };
    // 118 falls in 80 to 156 both across and down: second column, second row, index 4. The next
    // click, at 78, is in the gap between 76 and 80.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(118, 118));
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(78, 10));
    EXPECT_EQ(picked, QList<int>{4});
    // The same point picks nothing once the cells are gone, so the list keeps its single entry.
    strip.setCells({});
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(118, 118));
    EXPECT_EQ(picked, QList<int>{4});
}

TEST(FaceStrip, TheNoteShowsOnlyWhenItHasText)
{
    FaceStripView strip;
    strip.setNote(QStringLiteral("No faces found in this frame."));
    // The strip is never shown here, so isVisible() would be false either way; isHidden() tells
    // the note's own state.
    EXPECT_FALSE(strip.noteField()->isHidden());
    EXPECT_EQ(strip.noteField()->text(), QStringLiteral("No faces found in this frame."));
    strip.setNote({});
    EXPECT_TRUE(strip.noteField()->isHidden());
}

TEST(FaceStrip, DrawsTheFaceFillingItsTile)
{
    FaceStripView strip;
    strip.resize(236, 80);
    QImage face(40, 20, QImage::Format_RGB32);
    face.fill(Qt::green);
    strip.setCells({{face, QStringLiteral("1"), false, false}});
    const QImage drawn = strip.grab().toImage();
    // Filled, not fitted: the wide face reaches the tile's top and bottom.
    EXPECT_EQ(drawn.pixelColor(38, 3), QColor(Qt::green));
    // This point lies where a second tile would be; with one cell it stays background.
    EXPECT_EQ(drawn.pixelColor(120, 38), strip.palette().color(QPalette::Window));
}
