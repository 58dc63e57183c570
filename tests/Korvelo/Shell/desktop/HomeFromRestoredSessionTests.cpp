// A launch that restores the last session opens to it, and the Home screen stays one click
// away: the button in the corner of the sheet's tabs, found as a screen reader finds it.
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/MainWindowViews.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/SheetChrome/SheetTabBar.h"
#include "Korvelo/SheetChrome/WindowRoot.h"
#include "Korvelo/Shell/Home/HomeTileView.h"
#include "Korvelo/Shell/Home/HomeView.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QAccessible>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every setting the test changes in the process-wide Defaults. They are removed at the end rather
// than put back to earlier values, so a later test in the same process finds them unset.
const QStringList restoredSessionKeys{"showHomeAtLaunch", "startupOperation", "sessionTabs", "cullModeDefault"};

// The item of the tab bar a screen reader reads as `name`; none when it has no such item.
QAccessibleInterface *tabBarItemNamed(SheetTabBar &bar, const QString &name)
{
    // The query can give null, which the loop condition catches before asking for a child count.
    // The name must match exactly, and the first match wins.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&bar);
    for (int index = 0; view && index < view->childCount(); ++index)
        if (view->child(index)->text(QAccessible::Name) == name)
            return view->child(index);
    return nullptr;
}

HomeView *homeScreenOver(QMainWindow &window)
{
    // Null covers each way of having no Home screen: a central widget that is not a WindowRoot, no
    // overlay, or an overlay of another type, since qobject_cast passes null through.
    auto *root = qobject_cast<WindowRoot *>(window.centralWidget());
    return root ? qobject_cast<HomeView *>(root->overlay()) : nullptr;
}

} // namespace

TEST(HomeFromRestoredSession, OneClickOnTheTabBarsHomeShowsHomeAndClassicViewBringsTheSessionBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Fixtures::writeJpeg(folder.path(), QStringLiteral("IMG_0001.JPG"));
    // Set before the delegate exists, so the launch already finds them. With showHomeAtLaunch
    // unset and a session to restore, the session has to win over the Home screen.
    Defaults &settings = Defaults::standard();
    settings.remove(QStringLiteral("showHomeAtLaunch"));
    settings.setValue(QStringLiteral("startupOperation"), QStringLiteral("restore"));
    settings.setValue(QStringLiteral("sessionTabs"), QStringList{folder.path()});
    settings.setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));

    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo")});
    delegate.didFinishLaunching();
    MainController &main = delegate.main();
    QMainWindow &window = *main.window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The library is tested first, so the item count is asked for only once a sheet exists. The
    // folder holds one JPEG, hence one item.
    ASSERT_TRUE(Wait::until([&] { return main.library() && main.sheetDataSource().numberOfItems() == 1; }));
    QCoreApplication::processEvents();
    ASSERT_FALSE(main.homeShown()) << "the restored session shows, not Home";

    SheetTabBar &bar = *main.views().tabBar;
    ASSERT_TRUE(bar.isVisible());
    QAccessibleInterface *home = tabBarItemNamed(bar, QStringLiteral("Home"));
    ASSERT_NE(home, nullptr) << "no Home in the sheet's tabs";
    EXPECT_EQ(home->role(), QAccessible::Button);
    // Accessible rectangles are in screen coordinates, so the bar's own rectangle is mapped to the
    // screen for the comparison, and the centre is mapped back for the tooltip and the click,
    // which take bar coordinates.
    const QRect place = home->rect();
    EXPECT_TRUE(QRect(bar.mapToGlobal(QPoint()), bar.size()).contains(place)) << "Home lies outside the shown bar";
    const QPoint centre = bar.mapFromGlobal(place.center());
    EXPECT_EQ(bar.toolTipAt(centre), QStringLiteral("Home (Ctrl+Shift+H)"));

    QTest::mouseClick(&bar, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(main.homeShown());
    HomeView *shown = homeScreenOver(window);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());

    for (HomeTileView *tile : shown->tiles())
        if (tile->tile().title == QStringLiteral("Classic View"))
            tile->click();
    // Checked without a wait: the tile's click must have taken Home away by the time it returns.
    EXPECT_FALSE(main.homeShown());
    ASSERT_EQ(main.sheetTabs().tabs().size(), 1) << "the session's one tab, no new one";
    ASSERT_TRUE(main.library());
    EXPECT_EQ(main.library()->folders(), QStringList{folder.path()});
    EXPECT_TRUE(bar.isVisible());

    // Quitting comes before the removal, so anything it stores under these keys is cleared too.
    delegate.willQuit();
    for (const QString &key : restoredSessionKeys)
        settings.remove(key);
}
