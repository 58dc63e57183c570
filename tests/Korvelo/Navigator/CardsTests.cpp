/*
 * Checks the navigator's project and task cards in two ways: static text and fill functions are
 * compared with tables, and whole cards are painted into an image whose pixels and child geometry
 * are then read. Card sizes are fixed numbers here, 280 by 66 or 112 for projects and 280 by 52
 * for tasks, and the expected positions follow from them. Clicks are delivered as events or
 * through the buttons, and the cards answer through callbacks that the tests fill in.
 */
#include "Korvelo/Navigator/ProjectCard.h"
#include "Korvelo/Navigator/TaskCard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using State = TaskRow::State;

// The folder is built from the name, so "Gala" lives in /srv/projects/Gala; the reveal test
// compares against that path.
Project project(const char *name)
{
    Project made;
    made.name = name;
    made.firstDay = QDateTime(QDate(2026, 6, 12), QTime(12, 0));
    made.folder = "/srv/projects/" + QString(name);
    return made;
}

// Painting a widget that was never shown also delivers its pending resize, so callers can read
// pill and button geometry after this call. The black fill keeps unpainted pixels dark for the
// brightness checks.
QImage render(QWidget &widget, QSize size)
{
    widget.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

TEST(ProjectCardKind, NamesTheKindAndTheCount)
{
    const struct {
        const char *name;
        // {} leaves a flag unset, which differs from false in the type; the rows mix both.
        std::optional<bool> video, wedding;
        qint64 days;
        int shoots; // -1: no shoot list
        const char *kind;
    } rows[] = {
        {"one-day-event", {}, {}, 1, -1, "Event · 1 day"},
        {"video-two-days", true, false, 2, -1, "Video · 2 days"},
        {"season-without-list", {}, true, 30, -1, "Wedding season · 0 shoots"},
        {"season-one-shoot", {}, true, 30, 1, "Wedding season · 1 shoot"},
        {"video-wedding", true, true, 3, 2, "Wedding season · 2 shoots"},
    };
    // Wedding wins over video, and a season counts shoots where the others count days: 30 days
    // with one shoot reads "1 shoot".
    for (const auto &row : rows) {
        Project made = project("P");
        made.video = row.video;
        made.wedding = row.wedding;
        made.days = row.days;
        // With -1 the list stays unset, which must read as "0 shoots"; otherwise the list gets
        // that many default shoots, since their contents don't matter to the text.
        if (row.shoots >= 0)
            made.shoots = QList<Project::Shoot>(row.shoots);
        EXPECT_EQ(ProjectCard::kind(made), QString::fromUtf8(row.kind)) << row.name;
    }
}

TEST(ProjectCardDates, ShowsTheDatesWithoutTheDayCount)
{
    Project single = project("One");
    EXPECT_EQ(ProjectCard::shownDates(single), single.datesText());
    Project three = project("Three");
    three.days = 3;
    ASSERT_TRUE(three.datesText().endsWith(" (3 days)"));
    // " (3 days)" is 9 characters with its leading space, so chopping 9 leaves the bare dates.
    EXPECT_EQ(ProjectCard::shownDates(three), three.datesText().chopped(9));
}

TEST(ProjectCardPills, AClickNearAPillAsksForTheOppositeFlag)
{
    Project culled = project("Gala");
    // Culled is already set, so a click on its pill has to ask for false.
    culled.culled = true;
    ProjectCard card(culled, false);
    // The pill rectangles are read after this, once the card has its size.
    render(card, {280, 66});
    ASSERT_EQ(card.pillRects().size(), 3);
    QList<std::tuple<QString, QString, bool>> asked;
    card.onStage = [&](const Project &project, const QString &stage, bool value) {
        asked.append({project.name, stage, value});
    };
    const QRectF culledPill = card.pillRects()[1];
    // One point past the pill's right edge still counts as a hit, so the clickable area is larger
    // than the drawn pill.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(culledPill.right() + 1, culledPill.center().y()),
                      QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &press);
    EXPECT_TRUE(press.isAccepted()) << "the click goes no further";
    // This point lies on no pill. The card must leave the event unaccepted so that it travels on
    // to the parent, and the callback must not run.
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(200, 10), QPointF(), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &outside);
    EXPECT_FALSE(outside.isAccepted()) << "the list selects the row";
    EXPECT_EQ(asked, (QList<std::tuple<QString, QString, bool>>{{"Gala", "Culled", false}}));

    QStringList pills;
    for (QAbstractButton *pill : card.findChildren<QAbstractButton *>()) {
        auto *access = QAccessible::queryAccessibleInterface(pill);
        pills.append(access->text(QAccessible::Name));
        EXPECT_EQ(access->state().checked, pill->text() == "Culled") << pill->text().toStdString();
        // The name was appended just above, so size() - 1 is this pill's index; the child buttons
        // must come in the same order as pillRects(). The rectangles are fractional, and the
        // button takes the smallest whole rectangle around each.
        EXPECT_EQ(pill->geometry(), card.pillRects()[int(pills.size()) - 1].toAlignedRect());
    }
    EXPECT_EQ(pills, QStringList({"Ingested", "Culled", "Delivered"}));
}

TEST(ProjectCardLook, ASelectedClosedCardTurnsBlueAndAnOpenOneStaysGrey)
{
    for (const bool open : {false, true}) {
        ProjectCard card(project("Gala"), open);
        card.setProperty("rowSelected", true);
        const QImage image = render(card, {280, open ? 112 : 66});
        // Both sample points lie near the bottom edge, at y 100 of 112 and 62 of 66. Grey means
        // red and blue nearly equal; blue means blue leads red by more than 60.
        const QColor body = image.pixelColor(140, open ? 100 : 62);
        if (open)
            EXPECT_LT(std::abs(body.red() - body.blue()), 8) << "grey";
        else
            EXPECT_GT(body.blue() - body.red(), 60) << "blue";
    }
}

TEST(ProjectCardOpen, TheOpenCardNamesTheBackupDriveAndCarriesThreeButtons)
{
    Project backed = project("Gala");
    backed.backupPath = "/";
    ProjectCard closed(backed, false);
    // A closed card creates no push buttons at all, even with a backup path set.
    EXPECT_TRUE(closed.findChildren<QPushButton *>().isEmpty());
    ProjectCard open(backed, true);
    QStringList revealed;
    open.reveal = [&](const QString &folder) { revealed.append(folder); };
    const auto buttons = open.findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 3);
    render(open, {280, 112});
    EXPECT_EQ(buttons[0]->geometry().left(), 16);
    // The buttons' top is counted from the card's bottom: 112 - 3 - 28 = 81.
    EXPECT_EQ(buttons[0]->geometry().top(), 112 - 3 - 28);
    EXPECT_EQ(buttons[0]->geometry().height(), 22);
    // QRect::right() is the last column inside the rectangle, so 1 is added to reach the edge
    // before the gap of 4.
    EXPECT_EQ(buttons[1]->geometry().left(), buttons[0]->geometry().right() + 1 + 4);
    buttons[2]->click();
    EXPECT_EQ(revealed, QStringList({backed.folder}));
}

TEST(TaskCardText, DetailLinesAndFills)
{
    // The text and the fill treat the fraction differently. The percentage is shown unclamped (1.2
    // reads "120%", -0.5 reads "-50%") while the fill stays within 0 to 1, and NaN or infinity
    // gives 0 for both. Done fills the bar whatever the fraction, and a problem shows its detail
    // without a percentage but keeps its fill.
    const struct {
        const char *name;
        TaskRow task;
        const char *line;
        double fill;
    } rows[] = {
        {"zero", {"Copy", 0, true, {}, {}, State::Working}, "0%", 0},
        {"over-one", {"Copy", 1.2, true, {}, {}, State::Working}, "120%", 1},
        {"half-with-detail", {"Copy", 0.505, true, "3 of 9", {}, State::Working}, "51% · 3 of 9", 0.505},
        {"negative", {"Copy", -0.5, true, {}, {}, State::Working}, "-50%", 0},
        {"not-a-number", {"Copy", std::nan(""), true, {}, {}, State::Working}, "0%", 0},
        {"infinite", {"Copy", INFINITY, true, {}, {}, State::Working}, "0%", 0},
        {"no-bar", {"Wait", 0.7, false, "queued", {}, State::Working}, "queued", 0},
        {"done-without-detail", {"Export", 0.1, false, {}, {}, State::Done}, "Done", 1},
        {"problem-half", {"Mail", 0.5, true, "refused", {}, State::Problem}, "refused", 0.5},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(TaskCard::detailLine(row.task), QString::fromUtf8(row.line)) << row.name;
        EXPECT_DOUBLE_EQ(TaskCard::fillAmount(row.task), row.fill) << row.name;
    }
}

// The track runs from x 51 to the text column's end, 25 points from the card's top.
TEST(TaskCardLook, TheBarShowsTheStateColourAsFarAsItIsFilled)
{
    // With these numbers y is 27, start is 45 and end is 266, which makes the track 221 wide.
    const int width = 280, y = 3 + 22 + 2;
    const int start = 6 + 39, end = width - 6 - 8;
    const struct {
        const char *name;
        TaskRow task;
        double filled; // of the track
        QColor tint;
    } rows[] = {
        {"none", {"Copy", 0, true, {}, {}, State::Working}, 0, {}},
        {"over-full", {"Copy", 1.2, true, {}, {}, State::Working}, 1, QColor(10, 132, 255)},
        {"done", {"Export", 0, false, {}, {}, State::Done}, 1, QColor(52, 199, 89)},
        {"problem-half", {"Mail", 0.5, true, "refused", {}, State::Problem}, 0.5, QColor(255, 159, 10)},
    };
    for (const auto &row : rows) {
        TaskCard card(row.task);
        const QImage image = render(card, {width, 52});
        // A pixel counts as filled when its brightest channel passes 120; blue, green and orange
        // each have one channel well above that.
        const auto isFilled = [&](int x) {
            const QColor pixel = image.pixelColor(x, y);
            return std::max({pixel.red(), pixel.green(), pixel.blue()}) > 120;
        };
        const int w = end - start;
        if (row.filled > 0) {
            EXPECT_TRUE(isFilled(start + 3)) << row.name;
            const QColor middle = image.pixelColor(start + int(w * row.filled / 2), y);
            // Compares which of red and blue is stronger, not exact colours: orange has more red,
            // blue and green have more blue.
            EXPECT_EQ(middle.red() > middle.blue(), row.tint.red() > row.tint.blue()) << row.name;
        }
        // The fill's end is probed 4 points to either side. For a half-filled bar int(221 * 0.5)
        // is 110, so x 151 must be lit and x 159 dark. With no fill both probes, at 41 and 49,
        // must be dark.
        EXPECT_EQ(isFilled(start + int(w * row.filled) - 4), row.filled > 0) << row.name;
        EXPECT_FALSE(isFilled(start + int(w * row.filled) + 4)) << row.name;
    }
}

TEST(TaskCardLayout, TheDismissButtonSitsAtTheRightMiddle)
{
    TaskCard card({"Export", 1, false, {}, "e", State::Done});
    auto *button = new QPushButton("×");
    card.setDismiss(button);
    card.resize(280, 52);
    card.show(); // a hidden widget gets its resize when shown
    // The button is centred in height, (52 - 18) / 2 = 17, and ends 10 points before the right
    // edge: 280 - 10 - 18 = 252.
    EXPECT_EQ(button->geometry(), QRect(252, 17, 18, 18));
    EXPECT_EQ(card.dismiss(), button);
    auto *access = QAccessible::queryAccessibleInterface(&card);
    EXPECT_EQ(access->text(QAccessible::Name), "Export");
}

} // namespace
