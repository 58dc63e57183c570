/*
 * Checks a contact sheet cell without a window: how it lays itself out, what it paints and how it
 * answers presses. The fixture holds one cell whose rating, tag and class callbacks append to
 * lists, so a test sets the cell's public fields, calls a method and compares the list, a
 * rectangle or a pixel. Layout calls read the fields as they stand, so a field set halfway through
 * a test shows in the next call. The flat finish must be chosen before painting, because the pixel
 * tests compare against plain colours. That choice lives in the shared settings and is taken back
 * after each test.
 */
#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/ContactSheet/Grid/PMColors.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/ContactSheet/Grid/StackMark.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Platform/Settings/Defaults.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class CellTest : public ::testing::Test
{
protected:
    // Runs before each test on a fresh fixture, so the lists start empty and cell fields changed
    // by one test never reach the next.
    void SetUp() override
    {
        // The flat finish paints plain colours, so pixels can be compared exactly.
        Finish::set(false);
        // The measures in the tests follow from this size. With 8 points of margin on either side,
        // the picture area is 242 - 16 = 226 wide.
        cell.size = QSizeF(242, 205);
        cell.name = QStringLiteral("IMG_0001.CR3");
        cell.onRate = [this](int rating, bool option) { rated.append({rating, option}); };
        cell.onTag = [this](bool option) { tags.append(option); };
        cell.onClass = [this](int colorClass, bool option) { classes.append({colorClass, option}); };
    }
    // Finish::set stores its choice under this key in the shared settings; left there, it would
    // turn the finish off for tests that run later in the same process.
    void TearDown() override { Defaults::standard().remove(QStringLiteral("newLook")); }

    // Paints the cell at one pixel to the point on a transparent ground, so a cell coordinate is
    // also a pixel coordinate in the result.
    QImage render() const
    {
        QImage image(cell.size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        cell.paint(painter);
        return image;
    }

    // toPoint rounds to the nearest whole pixel, so a sampled point should lie well inside the
    // shape it is meant to hit.
    static QColor at(const QImage &image, QPointF point) { return image.pixelColor(point.toPoint()); }

    PMCellView cell;
    QList<std::pair<int, bool>> rated;
    QList<bool> tags;
    QList<std::pair<int, bool>> classes;
};

QPixmap picture(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(200, 40, 40));
    return pixmap;
}

// The darkest grey level inside `rect`.
int darkest(const QImage &image, const QRectF &rect)
{
    // Starting from white means a rectangle wholly outside the image gives 255. toAlignedRect
    // widens to whole pixels, and the intersection keeps pixel() within the image. qGray ignores
    // alpha, so a fully transparent pixel counts as black.
    int result = 255;
    const QRect pixels = rect.toAlignedRect() & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            result = std::min(result, qGray(image.pixel(x, y)));
    }
    return result;
}

// Sums the differences of the three channels, from 0 for equal colours to 765 for black against
// white; alpha is left out. (200, 40, 40) against (100, 40, 50) gives 100 + 0 + 10 = 110. The
// tests use it where smoothed edges or icons rule out an exact match.
int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

TEST_F(CellTest, LabelBandGrowsFourteenPointsALine)
{
    // The band is 36 high with no labels and gains 14 for each one, so two labels make 36 + 28 =
    // 64. The picture area gets what is left after 8 points of margin above and below: 205 - 64 -
    // 16 = 125.
    EXPECT_EQ(PMCellView::labelBandHeight(0), 36);
    EXPECT_EQ(PMCellView::labelBandHeight(2), 64);
    cell.labels = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(cell.pictureArea(), QRectF(8, 8, 226, 205 - 64 - 16));
}

// The name and label lines are laid out once and then only drawn: at either pixel ratio, the
// first paint and the next look as drawText draws the lines, long ones truncated in the
// middle, and a changed line shows its new text.
TEST_F(CellTest, LabelLinesLookAsDrawTextDrawsThem)
{
    const QString wide = QStringLiteral("A headline far too long for the cell it sits under, and more");
    const QList<std::pair<const char *, QStringList>> cases{
        {"short", {QStringLiteral("Sep 16 2026 14:02:11 S#:12"), QStringLiteral("IMG_0001.CR3")}},
        {"too wide", {wide, wide.left(40)}},
        {"markup is text", {QStringLiteral("<b>bold</b> & <i>x</i>")}},
        {"a tab and a line break", {QStringLiteral("Sep\t16"), QStringLiteral("first\nsecond")}},
        {"trailing spaces and nothing", {QStringLiteral("S#: 12   "), QString()}},
        {"right to left", {QStringLiteral("חתונה בגן 2026"), QStringLiteral("IMG_7 כלה.CR3")}},
    };
    // Has to match the font the cell uses for these lines, since the comparison below is pixel for
    // pixel.
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    const QFontMetricsF metrics(font);
    // Takes the place of the fixture's render within this test. At ratio 2 the image has 484 by
    // 410 pixels, but the device pixel ratio lets the cell go on painting in its own 242 by 205
    // points.
    const auto render = [this](qreal ratio) {
        QImage image((cell.size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        cell.paint(painter);
        return image;
    };
    for (const qreal ratio : {1.0, 2.0}) {
        for (const auto &[name, labels] : cases) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(ratio));
            cell.name = labels.last();
            cell.labels = labels;
            // The first paint has to lay the new text out and the second can reuse that layout.
            // Comparing both catches a stored layout that draws differently, or one left over from
            // the previous case.
            const QImage first = render(ratio);
            const QImage again = render(ratio);
            // The expected image starts as the same cell without text. The labels become as many
            // empty strings rather than none, because their number sets the band's height and so
            // the place of everything above it.
            cell.name.clear();
            cell.labels = QStringList(labels.size(), QString());
            QImage expected = render(ratio);
            QPainter painter(&expected);
            painter.setFont(font);
            painter.setPen(SheetLook::color(QStringLiteral("text")));
            const double w = cell.size.width();
            // Top of the name line, 3 points into the band: with two labels 205 - 64 + 3 = 144.
            // The name comes first, and label k follows 14 * k lower.
            const double y0 = cell.size.height() - PMCellView::labelBandHeight(int(labels.size())) + 3;
            // Text that fits goes through untouched; only wider text is shortened in the middle.
            const auto shown = [&](const QString &text, double width) {
                return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideMiddle, width);
            };
            // The name is centred by placing a box of its own width, at most 242 - 12 = 230, and
            // drawing from the left. The box and the truncation both allow one point more than
            // that width, so a name that just fits is not cut.
            const double nameWidth = std::min(metrics.horizontalAdvance(labels.last()), w - 12);
            painter.drawText(QRectF((w - nameWidth) / 2, y0, nameWidth + 1, 14), Qt::AlignLeft | Qt::AlignTop,
                             shown(labels.last(), nameWidth + 1));
            for (int k = 1; k <= labels.size(); ++k)
                painter.drawText(QRectF(4, y0 + 14 * k, w - 8, 14), Qt::AlignHCenter | Qt::AlignTop,
                                 shown(labels.at(k - 1), w - 8));
            painter.end();
            EXPECT_EQ(first, expected);
            EXPECT_EQ(again, expected);
        }
    }
}

// Stars count from 0 and ratings from 1, so pressing star s asks for rating s + 1, unless the cell
// already has that rating, when it asks for s. With rating 3, star 2 gives 2 and star 4 gives 5;
// with rating 1, star 0 gives 0, which clears it.
TEST_F(CellTest, StarClicksSetTheRatingAndTheTopStarLowersIt)
{
    struct Case
    {
        const char *name;
        int rating;
        int star; // 0 ... 4
        bool option;
        int expected;
    };
    const Case cases[] = {
        {"third of three lowers", 3, 2, false, 2},
        {"fifth of three", 3, 4, false, 5},
        {"first of one clears", 1, 0, false, 0},
        {"option is passed on", 0, 1, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the size check below would also count the presses of earlier rows.
        rated.clear();
        cell.rating = c.rating;
        // The top edge of a star, within the 3 points above the pill that still count.
        const QRectF star = cell.starRect(c.star);
        // The press reports through onRate before it returns, so the list can be read straight
        // away.
        EXPECT_EQ(cell.press(QPointF(star.center().x(), star.top() - 2.5), c.option), PMCellView::Press::Handled);
        ASSERT_EQ(rated.size(), 1);
        EXPECT_EQ(rated.first(), std::make_pair(c.expected, c.option));
    }
}

TEST_F(CellTest, TagBoxPillAndEverythingElse)
{
    const QRectF box = cell.tagRect();
    // A press 2.5 points outside the box's corner still counts as one on the box, and the option
    // flag reaches the callback unchanged.
    EXPECT_EQ(cell.press(box.topLeft() - QPointF(2.5, 2.5), true), PMCellView::Press::Handled);
    EXPECT_EQ(tags, QList<bool>({true}));

    // Eight points past the last star is still on the pill but on no star, which asks the caller
    // to open the class menu.
    const QPointF rightOfStars(cell.starRect(4).right() + 8, cell.pillRect().center().y());
    EXPECT_EQ(cell.press(rightOfStars, false), PMCellView::Press::ClassMenu);
    // The menu opens under the press: it keeps the press's x and sits 2 points below the pill.
    EXPECT_EQ(cell.classMenuPoint(rightOfStars), QPointF(rightOfStars.x(), cell.pillRect().bottom() + 2));
    EXPECT_EQ(cell.press(cell.pictureArea().center(), false), PMCellView::Press::PassOn);
    // Level with the pill but at x = 3, near the cell's left edge, the press belongs to nobody
    // here and is passed on.
    EXPECT_EQ(cell.press(QPointF(3, cell.pillRect().center().y()), false), PMCellView::Press::PassOn);
    EXPECT_TRUE(rated.isEmpty());
}

TEST_F(CellTest, ClassMenuListsTheClassesWithNoneLastAndPassesOption)
{
    cell.colorClass = 3;
    // The menu has no parent, so the test owns it and has to delete it.
    std::unique_ptr<QMenu> menu(cell.classMenu(true, nullptr));
    const QList<QAction *> actions = menu->actions();
    // Stops the test here on a wrong count, since first(), last() and at(4) below need the entries
    // to exist.
    ASSERT_EQ(actions.size(), 9);
    EXPECT_EQ(actions.first()->text(), QStringLiteral("Red"));
    EXPECT_EQ(actions.last()->text(), QStringLiteral("None"));
    EXPECT_TRUE(actions.last()->icon().isNull());
    EXPECT_FALSE(actions.first()->icon().isNull());
    for (QAction *action : actions)
        EXPECT_EQ(action->isChecked(), action->data().toInt() == 3) << action->text().toStdString();

    cell.onClass = nullptr; // the menu keeps the callback it was made with
    // The fifth entry stands for class 5. The option flag was given when the menu was made, not
    // when the entry is chosen, and comes out with the class.
    actions.at(4)->trigger();
    EXPECT_EQ(classes, (QList<std::pair<int, bool>>{{5, true}}));
}

// A stack's count goes before a duration: four files with "0:12" show ×4. A single file shows the
// arrow with its duration, or the arrow alone when the duration is only white space, and nothing
// when there is no duration at all.
TEST_F(CellTest, BadgeSpeaksForStacksAndVideos)
{
    struct Case
    {
        const char *name;
        int stackCount;
        std::optional<QString> duration;
        QString badge;
    };
    const Case cases[] = {
        {"stack", 4, QStringLiteral("0:12"), QStringLiteral("×4")},
        {"360 video", 1, QStringLiteral("360 0:12"), QStringLiteral("▶ 360 0:12")},
        {"video without a duration", 1, QStringLiteral(" \t"), QStringLiteral("▶")},
        {"still", 1, std::nullopt, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cell.stackCount = c.stackCount;
        cell.duration = c.duration;
        EXPECT_EQ(cell.badge(), c.badge);
    }
}

TEST_F(CellTest, PillStarsAndStackMarksAreDrawnInTheirColours)
{
    // The cell has a class of its own but sets no rating, while the stack it stands for holds a
    // rating of 2 and three classes, one of them out of range.
    cell.colorClass = 2;
    cell.insideRating = 2;
    cell.insideColors = {1, 9, 4};
    cell.tagged = true;
    const QImage image = render();
    const QRectF pill = cell.pillRect();

    EXPECT_EQ(at(image, QPointF(pill.left() + 5, pill.center().y())), ColorClassSwatches::swatch(2));
    EXPECT_EQ(at(image, cell.starRect(0).center()).rgb(), StackMark::grey().rgb()); // someone in the stack is rated
    // A distance of more than 60 from the star colour is enough to show that no star is drawn
    // there.
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(distance(at(image, cell.starRect(i).center()), PMColors::star()), 60) << i; // dots
    // Stack dots from the pill's right end leftward; a class out of range leaves its slot.
    const auto dot = [&](int j) { return QPointF(pill.right() - 7.5 - 9 * j, pill.center().y()); };
    EXPECT_EQ(at(image, dot(0)), ColorClassSwatches::swatch(1));
    // The slot of class 9 stays empty, so the pill shows through in its own class colour, 2. Had
    // the slot been closed up, class 4 would be here.
    EXPECT_EQ(at(image, dot(1)), ColorClassSwatches::swatch(2));
    EXPECT_EQ(at(image, dot(2)), ColorClassSwatches::swatch(4));
    // Shrunk by 1.5 points on each side so that the box's outline does not count as a dark pixel.
    const QRectF insideBox = cell.tagRect().adjusted(1.5, 1.5, -1.5, -1.5);
    EXPECT_LT(darkest(image, insideBox), 40); // the check mark

    // Both values are past their range: a rating of 7 fills all five stars, and class 12 paints
    // the pill as if it had no class.
    cell.rating = 7;
    cell.colorClass = 12;
    const QImage rated = render();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(rated, cell.starRect(i).center()), PMColors::star()) << i;
    EXPECT_EQ(at(rated, QPointF(pill.left() + 5, pill.center().y())), PMColors::emptyPill());
    cell.tagged = false;
    EXPECT_GT(darkest(render(), insideBox), 200);
}

TEST_F(CellTest, HoverShowsTheButtonsAndHidesTheMarks)
{
    cell.picture = picture(300, 200);
    cell.transferred = true;
    cell.sent = true;
    cell.hasCrop = true;
    // A mark that is not shown has no rectangle, so value() throws and fails the test if the dot
    // is missing.
    const QRectF dot = cell.markRect(PMCellView::Mark::Uploaded).value();
    EXPECT_EQ(dot, QRectF(cell.pictureArea().right() - 18, cell.pictureArea().top() + 6, 10, 10));
    const QImage still = render();
    EXPECT_LT(distance(at(still, dot.center()), SystemColors::green()), 8);
    EXPECT_EQ(cell.hoverButtonAt(cell.pictureRect().center()), std::nullopt);

    cell.hovering = true;
    // Hovering takes the marks away from the geometry as well as from the painting, so nothing can
    // be hit where nothing is drawn.
    EXPECT_EQ(cell.markRect(PMCellView::Mark::Uploaded), std::nullopt);
    EXPECT_EQ(cell.markRect(PMCellView::Mark::Crop), std::nullopt);
    const QImage hovered = render();
    EXPECT_GT(distance(at(hovered, dot.center()), SystemColors::green()), 100);
    const QRectF preview = cell.hoverButtonRect(PMCellView::HoverButton::Preview);
    EXPECT_EQ(preview.bottomRight(), cell.pictureRect().bottomRight() - QPointF(2, 2));
    // The button's dark disc over the red picture.
    const QColor rim = at(hovered, preview.center() + QPointF(0, 9));
    EXPECT_LT(rim.red(), 120);
    EXPECT_EQ(cell.hoverButtonAt(preview.center()), PMCellView::HoverButton::Preview);

    int previews = 0;
    QList<bool> rotations;
    cell.onPreview = [&previews] { ++previews; };
    cell.onRotate = [&rotations](bool clockwise) { rotations.append(clockwise); };
    cell.trigger(PMCellView::HoverButton::Preview);
    // The rotate callback gets true for clockwise, so right gives true and left gives false.
    cell.trigger(PMCellView::HoverButton::RotateRight);
    cell.trigger(PMCellView::HoverButton::RotateLeft);
    cell.trigger(PMCellView::HoverButton::Info); // not set: skipped
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(rotations, QList<bool>({true, false}));
}

TEST_F(CellTest, ASmallPictureLeavesButtonsAndMarksOnThePictureArea)
{
    // The picture area is 54 - 16 = 38 wide. The 40 by 30 picture fitted into it would be about 28
    // high, too little to carry the buttons, so the picture's rectangle becomes the whole area.
    cell.size = QSizeF(30 + 16 + 8, 120);
    cell.picture = picture(40, 30);
    EXPECT_EQ(cell.pictureRect(), cell.pictureArea());
    cell.hovering = true;
    EXPECT_EQ(cell.hoverButtonRect(PMCellView::HoverButton::RotateLeft).topLeft(), cell.pictureArea().topLeft() + QPointF(2, 2));
}

// Gives a point's place in the picture from 0 to 1 in both directions. Points up to 4 outside are
// pulled to the edge: 3 left of and 3 below the picture gives (0, 1), while 5 to the left gives
// nothing.
TEST_F(CellTest, ImageFractionReachesFourPointsBeyondThePicture)
{
    EXPECT_EQ(cell.imageFraction(cell.pictureArea().center()), std::nullopt); // no picture yet
    cell.picture = picture(300, 200);
    const QRectF r = cell.pictureRect();
    EXPECT_EQ(cell.imageFraction(r.center()), QPointF(0.5, 0.5));
    EXPECT_EQ(cell.imageFraction(QPointF(r.left() - 3, r.bottom() + 3)), QPointF(0, 1));
    EXPECT_EQ(cell.imageFraction(QPointF(r.left() - 5, r.center().y())), std::nullopt);
}

TEST_F(CellTest, TheSealSpeaksForReadableCredentialsBesideTheUploadedDot)
{
    using Provenance::State;
    using Mark = PMCellView::Mark;
    const QRectF a = cell.pictureArea();
    for (State hidden : {State::none, State::unreadable}) {
        cell.credentials = Provenance::Report(hidden);
        EXPECT_EQ(cell.markRect(Mark::Credentials), std::nullopt) << Provenance::toString(hidden).toStdString();
    }
    cell.credentials = Provenance::Report(State::trusted);
    EXPECT_EQ(cell.markRect(Mark::Credentials), QRectF(a.right() - 24, a.top() + 3, 16, 16));
    cell.transferred = true;
    // The seal moves 16 to the left to make room. It now ends 24 from the right edge, and the dot
    // begins at 18, which leaves 6 between them.
    EXPECT_EQ(cell.markRect(Mark::Credentials), QRectF(a.right() - 40, a.top() + 3, 16, 16));
    EXPECT_EQ(cell.markRect(Mark::Uploaded), QRectF(a.right() - 18, a.top() + 6, 10, 10));

    // A file that only names credentials kept elsewhere gets a grey seal: nothing was
    // fetched or checked, which its tooltip says as the credentials panel does.
    Provenance::Report elsewhere(State::none);
    // The state alone would hide the seal, as the loop above shows; the remote address is what
    // brings it back.
    elsewhere.remoteManifest = QStringLiteral("https://cr.example/m/1.c2pa");
    struct Case
    {
        const char *name;
        Provenance::Report report;
        QColor tint;
    };
    const Case cases[] = {{"trusted", Provenance::Report(State::trusted), SystemColors::green()},
                          {"interim", Provenance::Report(State::interim), SystemColors::orange()},
                          {"untrusted", Provenance::Report(State::untrusted), SystemColors::grey()},
                          {"invalid", Provenance::Report(State::invalid), SystemColors::red()},
                          {"kept elsewhere", elsewhere, SystemColors::grey()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cell.credentials = c.report;
        const QRectF seal = cell.markRect(Mark::Credentials).value();
        // The seal's rim, left of its centre mark.
        EXPECT_LT(distance(at(render(), seal.center() - QPointF(5.5, 0)), c.tint), 40);
        EXPECT_EQ(cell.toolTip(seal.center()), cell.credentials->summary());
    }
    cell.hovering = true;
    EXPECT_EQ(cell.markRect(Mark::Credentials), std::nullopt);
}
