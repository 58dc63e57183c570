/*
 * Covers the photo strip at two levels. StripCell is checked through its static functions, which
 * turn an item into star runs, a name line and painted pills without a widget. PreviewStrip is
 * checked in a shown window: it takes items, lays rows out to its width, and talks to its owner
 * through callbacks for thumbnails, visible rows, picks and scope. A picture comes from the image
 * callback; when that returns nothing, the strip asks for it through request.
 */
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/StripCell.h"

#include "Korvelo/ContactSheet/Grid/PMColors.h"
#include "Korvelo/ContactSheet/Grid/StackMark.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "tests/support/ImageFiles.h"

#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// insideRating is the rating found inside a stack, which the stars show only while the top photo
// itself has none.
PreviewStripItem item(int rating, int insideRating = 0)
{
    PreviewStripItem made;
    made.url = QStringLiteral("/photos/A.CR3");
    made.name = QStringLiteral("A.CR3");
    made.rating = rating;
    made.insideRating = insideRating;
    return made;
}

// Joins the runs so that marks can be compared without regard to where the colour changes.
QString text(const QList<StripCell::StarRun> &runs)
{
    QString joined;
    for (const auto &run : runs)
        joined += run.text;
    return joined;
}

// Each row gets its own url, as requests and scroll reports name rows by url.
QList<PreviewStripItem> rows(int count)
{
    QList<PreviewStripItem> made;
    for (int i = 0; i < count; ++i) {
        PreviewStripItem row = item(0);
        row.url = QStringLiteral("/photos/IMG_%1.JPG").arg(i);
        row.name = QStringLiteral("IMG_%1.JPG").arg(i);
        made.append(row);
    }
    return made;
}

// A strip in a shown window, as the preview window holds it.
struct StripWindow
{
    QWidget window;
    // Owned by the window, its parent.
    PreviewStrip *strip = new PreviewStrip(&window);
    QList<QString> requested;

    explicit StripWindow(int width = 150, int height = 600)
    {
        // Set before the items and the first show, so that no paint finds it missing.
        strip->request = [this](const QString &url) { requested.append(url); };
        window.resize(width, height);
        strip->setGeometry(0, 0, width, height);
        window.show();
        strip->setItems(rows(40));
        // The list lays its rows out from a posted event.
        QCoreApplication::processEvents();
    }
};

} // namespace

struct StarCase
{
    const char *name;
    int rating;
    int inside;
    const char *stars;
};

class StripStars : public testing::TestWithParam<StarCase>
{
};

// Ratings up to 5 are filled with dots to five marks, 7 gives seven stars and -1 gives six dots.
// An unrated top with a rated photo inside gets a single star and four dots, however high the
// inner rating is; a top rated 2 keeps its own two stars.
TEST_P(StripStars, ShowStarsThenDotsUpToFive)
{
    const StarCase &c = GetParam();
    EXPECT_EQ(text(StripCell::stars(item(c.rating, c.inside))), QString::fromUtf8(c.stars));
}

INSTANTIATE_TEST_SUITE_P(
    Ratings, StripStars,
    testing::Values(StarCase{"Three", 3, 0, "★★★··"}, StarCase{"Five", 5, 0, "★★★★★"},
                    StarCase{"Seven", 7, 0, "★★★★★★★"}, StarCase{"MinusOne", -1, 0, "······"},
                    StarCase{"UnratedTopOfARatedStack", 0, 4, "★····"},
                    StarCase{"RatedTopOfARatedStack", 2, 4, "★★···"}),
    [](const testing::TestParamInfo<StarCase> &info) { return info.param.name; });

// The text alone cannot tell this star from a rating of 1, so the colours are checked: a grey run
// for the star, then a second run for the dots.
TEST(StripCell, AnUnratedStackTopWithARatedPhotoShowsItsFirstMarkAsAGreyStar)
{
    const auto runs = StripCell::stars(item(0, 4));
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].colour, StackMark::grey());
    EXPECT_EQ(runs[1].colour, PMColors::star());
    // A rated top shows only its own stars, in the star colour.
    EXPECT_EQ(StripCell::stars(item(2, 4)).size(), 1);
}

TEST(StripCell, NameLineMarksTagsAndStacks)
{
    PreviewStripItem tagged = item(0);
    tagged.tagged = true;
    tagged.stackCount = 12;
    EXPECT_EQ(StripCell::nameLine(tagged), QStringLiteral("\u2713 A.CR3  \u00D712"));
    EXPECT_EQ(StripCell::nameLine(item(0)), QStringLiteral("A.CR3"));
}

TEST(StripCell, AClassOutsideOneToEightPaintsTheEmptyPill)
{
    // 0 and 9 lie just outside the range on either side.
    for (int colorClass : {0, 9}) {
        PreviewStripItem row = item(0);
        row.colorClass = colorClass;
        QImage tile(150, 128, QImage::Format_ARGB32_Premultiplied);
        // Black, so that a pill left unpainted could not pass for the empty one.
        tile.fill(Qt::black);
        QPainter painter(&tile);
        StripCell::paint(painter, tile.rect(), row, false, {});
        painter.end();
        // The class pill runs from 4 right of the rating pill to 8 from the right edge.
        EXPECT_EQ(tile.pixelColor(130, 128 - 32), PMColors::emptyPill()) << colorClass;
    }
}

// Row height grows with the width at 128 to 150: 300 gives 256, and 120 gives 102.4, cut to 102.
// Doubling the height moves every row, so the strip has to scroll again to keep row 30 in view.
TEST(PreviewStrip, RowsFollowTheStripWidthAndKeepTheCurrentRowInView)
{
    StripWindow shown(150);
    EXPECT_EQ(shown.strip->rowHeight(), 128);
    shown.strip->setCurrent(30);
    shown.strip->resize(300, 600);
    EXPECT_EQ(shown.strip->rowHeight(), 256);
    const QRect current = shown.strip->list()->visualRect(shown.strip->list()->model()->index(30, 0));
    EXPECT_TRUE(shown.strip->list()->viewport()->rect().contains(current)) << current.y();
    shown.strip->resize(120, 600);
    EXPECT_EQ(shown.strip->rowHeight(), 102);
}

TEST(PreviewStrip, ScrollingReportsExactlyTheRowsInView)
{
    StripWindow shown(150, 600);
    QList<QStringList> reported;
    shown.strip->onScrolled = [&](const QStringList &urls) { reported.append(urls); };
    QScrollBar *bar = shown.strip->list()->verticalScrollBar();
    // Ten points into row 5. The view then covers about 670 to 1236, row 9 starts near 1188 and
    // row 10 near 1320, so 9 is the last one in view.
    bar->setValue(132 * 5 + 10);
    ASSERT_FALSE(reported.isEmpty());
    // The list is 566 high, rows 132 apart: rows 5 to 9 are in view.
    QStringList expected;
    for (int row = 5; row <= 9; ++row)
        expected.append(QStringLiteral("/photos/IMG_%1.JPG").arg(row));
    // Only the last report counts, as a scroll may report more than once.
    EXPECT_EQ(reported.last(), expected);
    for (int row = 5; row <= 9; ++row) {
        const QRect rect = shown.strip->list()->visualRect(shown.strip->list()->model()->index(row, 0));
        // Checks the expected rows against the list's own geometry too, so that the numbers above
        // cannot go stale unnoticed.
        EXPECT_TRUE(rect.intersects(shown.strip->list()->viewport()->rect())) << row;
    }
}

TEST(PreviewStrip, AClickPicksTheRowAndTheScopeTellsTheOwner)
{
    StripWindow shown;
    QList<int> picked;
    QList<bool> scopes;
    shown.strip->onPick = [&](int row) { picked.append(row); };
    shown.strip->onSelectedOnly = [&](bool selected) { scopes.append(selected); };
    QListView *list = shown.strip->list();
    // Item views take mouse events on their viewport, and visualRect is in the viewport's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    shown.strip->scope()->segment(1)->click();
    shown.strip->scope()->segment(0)->click();
    EXPECT_EQ(picked, QList<int>{2});
    EXPECT_EQ(scopes, (QList<bool>{true, false}));
    // A click must not take the keyboard from the rest of the window.
    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);
}

TEST(PreviewStrip, AsksForThumbnailsItLacksAndDrawsThoseItHas)
{
    StripWindow shown;
    const QImage red = ImageFiles::filled(Qt::red, QImage::Format_RGB32, {}).scaled(120, 80);
    // Has a picture for row 0 only, so the same paint shows both paths: one row drawn and the
    // others requested.
    shown.strip->image = [&](const QString &url) -> std::optional<QImage> {
        if (url == QStringLiteral("/photos/IMG_0.JPG"))
            return red;
        return std::nullopt;
    };
    // Forgets what was asked for before the image callback was set; row 0 was without a picture
    // then and could be in the list.
    shown.requested.clear();
    const QImage drawn = shown.window.grab().toImage();
    EXPECT_FALSE(shown.requested.contains(QStringLiteral("/photos/IMG_0.JPG")));
    EXPECT_TRUE(shown.requested.contains(QStringLiteral("/photos/IMG_1.JPG")));
    // The first tile's picture sits 6 below the tile's top, under the 34-point scope bar.
    EXPECT_EQ(drawn.pixelColor(75, 34 + 40), QColor(Qt::red));
}

TEST(PreviewStrip, ReloadReplacesOneRowAndIgnoresRowsOutside)
{
    StripWindow shown;
    // A copy, so raising its rating leaves the strip alone until reload hands it over.
    PreviewStripItem changed = shown.strip->items().at(3);
    changed.rating = 4;
    shown.strip->reload(3, changed);
    // With 40 rows, 99 lies past the end and -1 before the start. Neither may add a row or touch
    // another.
    shown.strip->reload(99, changed);
    shown.strip->reload(-1, changed);
    EXPECT_EQ(shown.strip->items().at(3).rating, 4);
    EXPECT_EQ(shown.strip->items().size(), 40);
}
