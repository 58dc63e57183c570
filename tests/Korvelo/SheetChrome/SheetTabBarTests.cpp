/*
 * Exercises the tab bar without showing it: mouse events are sent straight to the widget, at
 * points taken from the bar's own rectangles, and each callback it makes is logged as text. The
 * tests set titles, selection and size first, since the rectangles follow from them, and then
 * compare the log, the widths, the hover mark, the tool tips or rendered pixels. The context menu
 * and the accessibility actions are run through the same log as the clicks.
 */
#include "Korvelo/SheetChrome/ChromeColors.h"
#include "Korvelo/SheetChrome/SheetTabBar.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Both events are delivered before this returns, so the log can be read right after it. The
// release names the button but reports none as held.
void press(QWidget &widget, QPointF point, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent down(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), button, button, {});
    QApplication::sendEvent(&widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, point, widget.mapToGlobal(point), button, {}, {});
    QApplication::sendEvent(&widget, &up);
}

// Every callback of the bar, written down as "name index".
struct Calls
{
    QStringList log;
    void attach(SheetTabBar &bar)
    {
        // The callbacks capture this object, so it has to be alive whenever the bar calls one.
        // Attaching another one replaces all six.
        bar.onSelect = [this](int tab) { log << QStringLiteral("select %1").arg(tab); };
        bar.onReselect = [this](int tab) { log << QStringLiteral("reselect %1").arg(tab); };
        bar.onClose = [this](int tab) { log << QStringLiteral("close %1").arg(tab); };
        bar.onNew = [this] { log << QStringLiteral("new"); };
        bar.onHome = [this] { log << QStringLiteral("home"); };
        bar.onMenuAction = [this](int tab, const QString &title) { log << QStringLiteral("%1 %2").arg(title).arg(tab); };
    }
};

} // namespace

TEST(SheetTabBarTest, ClicksReachTheirCallbacksWithTheTabsIndex)
{
    SheetTabBar bar;
    bar.resize(900, 26);
    bar.setTitles({QStringLiteral("Ceremony"), QStringLiteral("Reception"), QStringLiteral("Portraits")});
    bar.setSelected(1);
    struct Case
    {
        const char *name;
        QPointF point;
        Qt::MouseButton button;
        // An empty string stands for no callback at all.
        QString call;
    };
    // The targets are larger than their drawn rectangles: the plus and Home still answer 2.5
    // points outside a corner, a close button 1.5 points outside. A middle click closes the tab it
    // hits, whether on the title or the close button, and does nothing on the plus or Home.
    const Case cases[] = {
        {"plus", bar.plusRect().center(), Qt::LeftButton, QStringLiteral("new")},
        {"plus ring", bar.plusRect().topLeft() - QPointF(2.5, 2.5), Qt::LeftButton, QStringLiteral("new")},
        {"home", bar.homeRect().center(), Qt::LeftButton, QStringLiteral("home")},
        {"home's edge", bar.homeRect().bottomRight() + QPointF(2.5, 2.5), Qt::LeftButton, QStringLiteral("home")},
        {"middle click on home", bar.homeRect().center(), Qt::MiddleButton, QString()},
        {"unselected close button", bar.closeRect(2).center(), Qt::LeftButton, QStringLiteral("close 2")},
        {"close button edge", bar.closeRect(0).topLeft() - QPointF(1.5, 1.5), Qt::LeftButton, QStringLiteral("close 0")},
        {"selected tab", bar.titleRect(1).center(), Qt::LeftButton, QStringLiteral("reselect 1")},
        {"other tab", bar.titleRect(0).center(), Qt::LeftButton, QStringLiteral("select 0")},
        {"middle click on a close button", bar.closeRect(2).center(), Qt::MiddleButton, QStringLiteral("close 2")},
        {"middle click on a title", bar.titleRect(0).center(), Qt::MiddleButton, QStringLiteral("close 0")},
        {"right of the plus", bar.plusRect().center() + QPointF(100, 0), Qt::LeftButton, QString()},
        {"middle click outside the tabs", bar.plusRect().center(), Qt::MiddleButton, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log for each case; attaching it again points the shared bar at it.
        Calls calls;
        calls.attach(bar);
        press(bar, c.point, c.button);
        // The whole log is compared, so a click on a close button that also selected its tab would
        // fail.
        EXPECT_EQ(calls.log, c.call.isEmpty() ? QStringList() : QStringList{c.call});
    }
}

TEST(SheetTabBarTest, TheContextMenuActsOnTheTabUnderThePointer)
{
    SheetTabBar bar;
    bar.resize(900, 26);
    bar.setTitles({QStringLiteral("Ceremony"), QStringLiteral("Reception"), QStringLiteral("Portraits")});
    bar.setSelected(0);
    Calls calls;
    calls.attach(bar);
    // Off the tabs there is no menu, and the result is null.
    EXPECT_EQ(bar.contextMenu(bar.plusRect().center()), nullptr);

    // The caller owns the menu. It is never popped up: triggering its actions directly is enough
    // to reach onMenuAction.
    const std::unique_ptr<QMenu> menu = bar.contextMenu(bar.titleRect(2).center());
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction *item : menu->actions()) {
        titles << item->text();
        item->trigger();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Close Tab"), QStringLiteral("Close Other Tabs"),
                                   QStringLiteral("Rescan"), QStringLiteral("Show in File Manager")}));
    // Every entry reports its own title together with the tab the menu was opened on, here 2,
    // although tab 0 is the selected one.
    EXPECT_EQ(calls.log, (QStringList{QStringLiteral("Close Tab 2"), QStringLiteral("Close Other Tabs 2"),
                                      QStringLiteral("Rescan 2"), QStringLiteral("Show in File Manager 2")}));
}

TEST(SheetTabBarTest, TabsThatDoNotFitShrinkByOneFactor)
{
    SheetTabBar bar;
    bar.resize(1000, 26);
    // One very short, one overlong and one ordinary title, to give the tabs unequal natural
    // widths.
    const QStringList titles = {QStringLiteral("A"), QString(80, QLatin1Char('W')), QStringLiteral("Reception")};
    bar.setTitles(titles);
    // Taken while the bar is wide enough for all three tabs; the squeezed widths below are
    // measured against these.
    const QList<double> natural = bar.widths();
    EXPECT_DOUBLE_EQ(natural.at(1), 240); // capped
    EXPECT_GT(natural.at(0), 58);
    // The plus follows the last tab after a gap of 6 points.
    EXPECT_DOUBLE_EQ(bar.plusRect().left(), std::accumulate(natural.begin(), natural.end(), 0.0) + 6);

    for (int width : {300, 120, 40, 10}) {
        SCOPED_TRACE(width);
        bar.resize(width, 26);
        const QList<double> squeezed = bar.widths();
        // The tabs get the bar's width less 34 and 32 points: at 300 they share 234.
        const double sum = std::accumulate(squeezed.begin(), squeezed.end(), 0.0);
        // The room of the plus and of Home in the corner stays clear.
        EXPECT_NEAR(sum, width - 34.0 - 32.0, 1e-9);
        for (int tab = 0; tab < titles.size(); ++tab) {
            // Each tab's ratio to its natural width must equal that of the first, so a wide tab
            // gives up more points than a narrow one but the same share.
            EXPECT_NEAR(squeezed.at(tab) / natural.at(tab), squeezed.at(0) / natural.at(0), 1e-9);
            EXPECT_GE(bar.titleRect(tab).width(), 0);
        }
        EXPECT_DOUBLE_EQ(bar.plusRect().left(), sum + 6);
    }
}

TEST(SheetTabBarTest, WithNoTabsOnlyThePlusAndHomeAnswer)
{
    SheetTabBar bar;
    bar.resize(400, 26);
    Calls calls;
    calls.attach(bar);
    // With no tabs the widths add up to 0, which leaves only the gap of 6. The 16-point square has
    // 5 points above and below it in the 26-point bar.
    EXPECT_EQ(bar.plusRect(), QRectF(6, 5, 16, 16));
    // Halfway along the empty bar, between the two buttons; this press must leave no entry in the
    // log.
    press(bar, QPointF(200, 13));
    press(bar, QPointF(14, 13));
    press(bar, bar.homeRect().center());
    // Home is placed from the right edge: it starts at 376 and ends at 392, 8 points short of the
    // bar's end.
    EXPECT_EQ(bar.homeRect(), QRectF(400 - 24, 5, 16, 16)) << "in the right corner";
    EXPECT_EQ(calls.log, (QStringList{QStringLiteral("new"), QStringLiteral("home")}));
}

TEST(SheetTabBarTest, TheCloseButtonUnderThePointerIsMarkedUntilItLeaves)
{
    SheetTabBar bar;
    bar.resize(900, 26);
    bar.setTitles({QStringLiteral("Ceremony"), QStringLiteral("Reception")});
    const auto move = [&](QPointF point) {
        // A move with no button held. Qt delivers such moves only to widgets with mouse tracking,
        // but sending the event directly does not depend on that.
        QMouseEvent event(QEvent::MouseMove, point, bar.mapToGlobal(point), Qt::NoButton, {}, {});
        QApplication::sendEvent(&bar, &event);
    };
    move(bar.closeRect(1).center());
    EXPECT_EQ(bar.hoverClose(), 1);
    // Still inside tab 1, but off its close button, which is enough to clear the mark.
    move(bar.titleRect(1).center());
    EXPECT_EQ(bar.hoverClose(), std::nullopt);
    move(bar.closeRect(0).center());
    // A leave event carries no position, so the mark has to be dropped without a hit test.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    EXPECT_EQ(bar.hoverClose(), std::nullopt);
}

TEST(SheetTabBarTest, ScreenReadersSeePageTabsAndTheNewTabAndHomeButtons)
{
    SheetTabBar bar;
    bar.resize(900, 26);
    bar.setTitles({QStringLiteral("Ceremony"), QStringLiteral("Reception")});
    bar.setSelected(1);
    Calls calls;
    calls.attach(bar);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::PageTabList);
    // The two tabs come first, in order, followed by the new tab button and Home.
    ASSERT_EQ(view->childCount(), 4);
    EXPECT_EQ(view->child(0)->text(QAccessible::Name), QStringLiteral("Ceremony"));
    EXPECT_EQ(view->child(0)->role(), QAccessible::PageTab);
    EXPECT_FALSE(view->child(0)->state().selected);
    EXPECT_TRUE(view->child(1)->state().selected);
    EXPECT_EQ(view->child(2)->text(QAccessible::Name), QStringLiteral("New Tab"));
    EXPECT_EQ(view->child(2)->role(), QAccessible::Button);
    EXPECT_EQ(view->child(3)->text(QAccessible::Name), QStringLiteral("Home"));
    EXPECT_EQ(view->child(3)->role(), QAccessible::Button);
    EXPECT_FALSE(view->child(3)->state().selectable);
    EXPECT_EQ(view->indexOfChild(view->child(1)), 1);

    view->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Tab 1 still counts as selected after the press on tab 0: the bar reports the choice and
    // leaves the change to its owner, through setSelected.
    view->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    view->child(0)->actionInterface()->doAction(SheetTabBar::closeAction());
    // Child 2 is still the new tab button although closing tab 0 was just asked for, because the
    // bar does not remove the tab itself.
    view->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    view->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(calls.log, (QStringList{QStringLiteral("select 0"), QStringLiteral("reselect 1"),
                                      QStringLiteral("close 0"), QStringLiteral("new"), QStringLiteral("home")}));
}

TEST(SheetTabBarTest, OnlyTabsWithATextAndHomeHaveAToolTip)
{
    SheetTabBar bar;
    bar.resize(900, 26);
    bar.setTitles({QStringLiteral("Ceremony"), QStringLiteral("Empty"), QStringLiteral("Reception")});
    // Two texts for three tabs: an empty text and a missing one both give no tool tip.
    bar.setToolTips({QStringLiteral("~/Pictures/Ceremony\n~/Pictures/Vows"), QString()});
    EXPECT_EQ(bar.toolTipAt(bar.titleRect(0).center()), QStringLiteral("~/Pictures/Ceremony\n~/Pictures/Vows"));
    EXPECT_EQ(bar.toolTipAt(bar.titleRect(1).center()), QString());
    EXPECT_EQ(bar.toolTipAt(bar.titleRect(2).center()), QString());
    EXPECT_EQ(bar.toolTipAt(bar.plusRect().center()), QString());
    bar.setHomeToolTip(QStringLiteral("Home (Ctrl+Shift+H)"));
    EXPECT_EQ(bar.toolTipAt(bar.homeRect().center()), QStringLiteral("Home (Ctrl+Shift+H)"));
}

TEST(SheetTabBarTest, TheSelectedTabIsDrawnInTheToolbarsGrey)
{
    SheetTabBar bar;
    bar.resize(300, 26);
    // The long title makes the tabs too wide for 300 points, so the colours are checked on
    // squeezed tabs.
    bar.setTitles({QStringLiteral("Ceremony"), QString(60, QLatin1Char('W')), QStringLiteral("Reception")});
    bar.setSelected(1);
    QImage image(bar.size(), QImage::Format_ARGB32);
    bar.render(&image, {}, {}, QWidget::DrawChildren);
    // Samples two rows below the top, just inside the tab's right end.
    const auto colourIn = [&](int tab) { return image.pixel(QPoint(int(bar.tabRect(tab).right()) - 3, 2)); };
    EXPECT_EQ(colourIn(1), ChromeColors::toolbar().rgb());
    EXPECT_EQ(colourIn(0), ChromeColors::unselectedTab().rgb());
    EXPECT_EQ(colourIn(2), ChromeColors::unselectedTab().rgb());
    // Home covers 276 to 292 here, so x = 298 lies beyond it on the bare bar.
    EXPECT_EQ(image.pixel(QPoint(bar.width() - 2, 2)), ChromeColors::tabBar().rgb());
}
