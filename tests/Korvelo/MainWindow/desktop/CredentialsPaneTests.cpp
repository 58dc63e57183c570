// The Content Credentials pane on a real X server, as a user meets it over a sheet of photos:
// beside the grid, never over a photo.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens a folder of forty small JPEGs in a shown main window and measures the grid's viewport
// before, while and after the credentials panel shows. The width read before the first
// showCredentials call is the reference for both later checks, so it has to be taken once the
// sheet is loaded and laid out. Cells and panel are different widgets, so they are compared in
// screen coordinates.
constexpr int credentialsSheetPhotos = 40;

// The Content Credentials panel as a screen reader names it, wherever it lies; none while
// it does not show.
QWidget *shownCredentialsPanel()
{
    // allWidgets lists hidden widgets too, and a hidden panel may still exist, so the name alone
    // would not prove that it shows.
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->accessibleName() == QStringLiteral("Content Credentials") && widget->isVisible())
            return widget;
    return nullptr;
}

QRect onScreen(const QWidget &widget, const QRect &local)
{
    // Only the corner needs mapping: going from widget to screen coordinates moves a rectangle and
    // leaves its size.
    return {widget.mapToGlobal(local.topLeft()), local.size()};
}

} // namespace

TEST(CredentialsPane, ShownItLiesBesideTheGridCoveringNoPhotoAndHiddenItGivesTheRoomBack)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    Fixtures::JpegFields fields;
    fields.size = {64, 48};
    for (int i = 1; i <= credentialsSheetPhotos; ++i)
        Fixtures::writeJpeg(root.path(), QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QChar(u'0')), fields);
    MainController controller;
    controller.sheetTabs().newTab();
    controller.window()->resize(1366, 768);
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    controller.sheetTabs().open({root.path()}, false, false, false, false);
    ASSERT_TRUE(Wait::until([&] { return controller.sheetDataSource().numberOfItems() == credentialsSheetPhotos; }));
    GridView &grid = *controller.grid();
    // Pending layout events are handled first, or fullWidth could be a width the grid is about to
    // lose.
    QApplication::processEvents();
    const int fullWidth = grid.viewport()->width();
    grid.setSelection({0});

    controller.sheetOutput().showCredentials();
    QApplication::processEvents();
    const QWidget *panel = shownCredentialsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_LT(grid.viewport()->width(), fullWidth) << "the grid keeps its width under the panel";
    const QRect panelPlace = onScreen(*panel, panel->rect());
    const QList<int> shown = grid.visibleItems();
    // With no visible cell the loop below would pass without having compared a photo.
    ASSERT_FALSE(shown.isEmpty());
    for (int item : shown) {
        // A cell partly scrolled out of view is cut to what the viewport shows, since its hidden
        // part cannot be covered.
        const QRect cell = grid.visualRect(item).intersected(grid.viewport()->rect());
        EXPECT_FALSE(onScreen(*grid.viewport(), cell).intersects(panelPlace)) << "the panel covers photo " << item;
    }

    // The same command hides it.
    controller.sheetOutput().showCredentials();
    QApplication::processEvents();
    EXPECT_EQ(shownCredentialsPanel(), nullptr);
    EXPECT_EQ(grid.viewport()->width(), fullWidth);
}
