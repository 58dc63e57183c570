/*
 * Drives the star and colour class filter controls with made-up mouse events, rendered pictures
 * and accessibility actions, and checks the set of values they show and report. Mouse positions
 * come from the control's own cellRect, so a control has to be resized to its size hint before it
 * is clicked or drawn. A recorder hooked to onChange keeps the reported sets in order, which lets
 * a test tell a change that was reported from one that was not.
 */
#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/SheetChrome/ClassFilterControl.h"
#include "Korvelo/SheetChrome/StarFilterControl.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Follows Qt's rule for mouse events: the held buttons are those after the event, so a release
// holds none, and a move names no button of its own while the left one stays held. sendEvent
// delivers at once, so any report is recorded when this returns.
void send(QWidget &widget, QEvent::Type type, QPointF point, Qt::KeyboardModifiers modifiers = {})
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget.mapToGlobal(point), button, held, modifiers);
    QApplication::sendEvent(&widget, &event);
}

void click(QWidget &widget, QPointF point, Qt::KeyboardModifiers modifiers = {})
{
    send(widget, QEvent::MouseButtonPress, point, modifiers);
    send(widget, QEvent::MouseButtonRelease, point, modifiers);
}

// Takes over the control's onChange. The callback keeps a pointer to this recorder, so the
// recorder must stay in place for as long as the control may report.
struct Recorder
{
    QList<QSet<int>> reports;
    void attach(FilterControl &control)
    {
        control.onChange = [this](const QSet<int> &set) { reports << set; };
    }
};

QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    // Pixels the control leaves unpainted stay black, so the brightness checks measure what it
    // draws itself.
    image.fill(Qt::black);
    widget.render(&image, {}, {}, QWidget::DrawChildren); // without the window's own background
    return image;
}

QPointF centre(const QRectF &rect)
{
    return rect.center();
}

} // namespace

TEST(FilterControlTest, AltClickShowsOneValueAloneAndThenEverythingAgain)
{
    StarFilterControl stars;
    stars.resize(stars.sizeHint());
    Recorder recorder;
    recorder.attach(stars);

    click(stars, centre(stars.cellRect(3)), Qt::AltModifier);
    EXPECT_EQ(stars.visible(), QSet<int>{3});
    click(stars, centre(stars.cellRect(3)), Qt::AltModifier);
    EXPECT_EQ(stars.visible(), SheetFilter::everyStar());
    // Cell 3 is alone again before cell 5 is clicked: Alt-clicking another cell moves the solo to
    // it, and only the cell already alone brings everything back.
    click(stars, centre(stars.cellRect(3)), Qt::AltModifier);
    click(stars, centre(stars.cellRect(5)), Qt::AltModifier);
    EXPECT_EQ(stars.visible(), QSet<int>{5});
    // Four clicks, four reports: the release after each press adds none.
    EXPECT_EQ(recorder.reports, (QList<QSet<int>>{{3}, SheetFilter::everyStar(), {3}, {5}}));
}

// The pressed cell decides whether the stroke hides or shows, and a report comes only when a
// passed cell really changes. Starting on lit 1, the path 1, 2, 3, 4, 3, 2 hides four cells and
// the way back over 3 and 2 is silent. Starting on unlit 1 with {2, 4} shown, the stroke adds 1, 3
// and 5, so five cells give three reports.
TEST(FilterControlTest, DragPaintsTheFirstCellsToggleAcrossTheCellsItPasses)
{
    struct Case
    {
        const char *name;
        QSet<int> before;
        QList<int> path; // ratings the pointer passes, the first pressed
        QList<QSet<int>> reports;
    };
    const Case cases[] = {
        {"lit cell across three lit ones", {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 3, 2},
         {{0, 2, 3, 4, 5}, {0, 3, 4, 5}, {0, 4, 5}, {0, 5}}},
        {"unlit cell across a mix", {2, 4}, {1, 2, 3, 4, 5}, {{1, 2, 4}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StarFilterControl stars;
        stars.resize(stars.sizeHint());
        stars.setVisible(c.before);
        Recorder recorder;
        recorder.attach(stars);
        send(stars, QEvent::MouseButtonPress, centre(stars.cellRect(c.path.first())));
        // The first cell was handled by the press, so the moves start with the second.
        for (int rating : c.path.mid(1))
            send(stars, QEvent::MouseMove, centre(stars.cellRect(rating)));
        send(stars, QEvent::MouseButtonRelease, centre(stars.cellRect(c.path.last())));
        EXPECT_EQ(recorder.reports, c.reports);
        // After the release a plain move changes nothing.
        send(stars, QEvent::MouseMove, centre(stars.cellRect(0)));
        // send() marks the left button as held in this move too, so it is the release that ends
        // the stroke and not the button state.
        EXPECT_EQ(recorder.reports.size(), c.reports.size());
    }
}

TEST(FilterControlTest, ClicksInTheMarginsOrOnADisabledControlDoNothing)
{
    StarFilterControl stars;
    stars.resize(stars.sizeHint());
    Recorder recorder;
    recorder.attach(stars);
    click(stars, QPointF(1.5, 10));
    click(stars, QPointF(stars.width() - 1.5, 10));
    // Setting the values from code changes the set without a report: the recorder is already
    // attached and its list still ends up empty.
    stars.setVisible(QSet<int>{1, 2});
    stars.setEnabled(false);
    click(stars, centre(stars.cellRect(4)));
    click(stars, centre(stars.cellRect(4)), Qt::AltModifier);
    EXPECT_TRUE(recorder.reports.isEmpty());
    EXPECT_EQ(stars.visible(), (QSet<int>{1, 2}));
}

TEST(FilterControlTest, ADisabledControlDrawsEveryCellDimButKeepsItsSet)
{
    ClassFilterControl classes;
    classes.resize(classes.sizeHint());
    const QPoint redSlot = classes.cellRect(0).center().toPoint();
    const QColor lit = render(classes).pixelColor(redSlot);
    classes.setEnabled(false);
    const QColor dim = render(classes).pixelColor(redSlot);
    EXPECT_EQ(classes.visible(), SheetFilter::everyClass());
    // A margin of 50 levels asks for a visible dimming, which a rounding difference could not pass
    // for.
    EXPECT_LT(dim.red(), lit.red() - 50);
    classes.setEnabled(true);
    EXPECT_EQ(render(classes).pixelColor(redSlot), lit);

    StarFilterControl stars;
    stars.resize(stars.sizeHint());
    // Takes the highest red value in the whole picture, so the check needs no known point inside a
    // star.
    const auto brightest = [&] {
        const QImage image = render(stars);
        int best = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, image.pixelColor(x, y).red());
        }
        return best;
    };
    EXPECT_EQ(brightest(), 255);
    stars.setEnabled(false);
    EXPECT_LT(brightest(), 200);
}

TEST(FilterControlTest, TheClassSlotsRunFromOneToEightAndEndWithACheckerboardForNoClass)
{
    ClassFilterControl classes;
    classes.resize(classes.sizeHint());
    // Slots 0 to 7 stand for classes 1 to 8, and the last slot, 8, for value 0, no class.
    for (int slot = 0; slot < 9; ++slot)
        EXPECT_EQ(classes.valueAt(classes.cellRect(slot).center()), slot == 8 ? 0 : slot + 1);
    // The outline rows above and below a slot still pick it.
    EXPECT_EQ(classes.valueAt(QPointF(classes.cellRect(3).center().x(), 0.5)), 4);

    const QImage image = render(classes);
    const QRectF last = classes.cellRect(8);
    // Two points 4 pixels apart on one row fall on neighbouring squares of the checkerboard, the
    // lighter one first. Equal red and blue is the test for grey. Other square sizes would need
    // other offsets.
    const QColor first = image.pixelColor((last.topLeft() + QPointF(2, 2)).toPoint());
    const QColor second = image.pixelColor((last.topLeft() + QPointF(6, 2)).toPoint());
    EXPECT_EQ(first.red(), first.blue());
    EXPECT_EQ(second.red(), second.blue());
    EXPECT_GT(first.red(), second.red());
    EXPECT_EQ(image.pixelColor(classes.cellRect(0).center().toPoint()), ColorClassSwatches::swatches().at(0));

    // Hiding a class dims only its slot.
    classes.setVisible(QSet<int>{1, 2, 3, 4, 5, 6, 7, 8});
    const QImage hidden = render(classes);
    EXPECT_LT(hidden.pixelColor((last.topLeft() + QPointF(2, 2)).toPoint()).red(), first.red());
    EXPECT_EQ(hidden.pixelColor(classes.cellRect(0).center().toPoint()), ColorClassSwatches::swatches().at(0));
}

TEST(FilterControlTest, ScreenReadersSeeOneCheckBoxPerCell)
{
    ClassFilterControl classes;
    classes.resize(classes.sizeHint());
    classes.setVisible(QSet<int>{0, 1});
    Recorder recorder;
    recorder.attach(classes);
    // Qt's accessibility cache owns the interface, so it is not deleted here.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&classes);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->childCount(), 9);
    // Children follow the slots and not the values: child 8 is value 0, and child 2 is class 3.
    QAccessibleInterface *last = view->child(8);
    EXPECT_EQ(last->role(), QAccessible::CheckBox);
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("No colour class"));
    EXPECT_TRUE(last->state().checked);
    EXPECT_FALSE(view->child(2)->state().checked);

    last->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    view->child(2)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // From {0, 1}, toggling value 0 off leaves {1}, and toggling class 3 on gives {1, 3}.
    EXPECT_EQ(recorder.reports, (QList<QSet<int>>{{1}, {1, 3}}));
    classes.setEnabled(false);
    EXPECT_TRUE(last->state().disabled);
    // The action is refused in the disabled state even though the interface was fetched while the
    // control was enabled.
    last->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(recorder.reports.size(), 2);
}
