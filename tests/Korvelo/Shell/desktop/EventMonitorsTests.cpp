// The application's event monitors on the real main window in a real X server: culling
// keys typed into the sheet, the menus' keys left to the menus, and Meta-click as the
// right-click of this desktop.
#include "Korvelo/Shell/EventMonitors.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test calls showSheet() first: it fills the folder, creates the monitors and opens the sheet
// that the other helpers read through the controller. Item numbers passed to the helpers are cell
// positions in the grid, counted from 0.
class EventMonitorsDesktop : public testing::Test
{
protected:
    // The main window showing a sheet of `count` RAW files (by name: their metadata goes to
    // sidecars), active, the grid focused.
    void showSheet(int count, bool keys = true)
    {
        ASSERT_TRUE(folder.isValid());
        // The number is padded to three digits, so item 7 becomes IMG_007.CR3 and the names sort
        // in numeric order.
        for (int i = 0; i < count; ++i)
            TestFiles::put(folder.filePath(QStringLiteral("IMG_%1.CR3").arg(i, 3, 10, QChar(u'0'))), "raw");
        monitors = std::make_unique<EventMonitors>(controller, keys);
        // The runner stands in for a person at the dialog by returning the index of `answer` among
        // the alert's buttons. With the buttons "Set for All 40" and "Cancel", the first gives 0
        // and the second 1. `answer` is read when the alert arrives, so a test may set it after
        // showSheet().
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            return int(alert.buttons.indexOf(answer));
        });
        controller.sheetTabs().newTab();
        controller.sheetTabs().open({folder.path()}, false, false, false, false);
        ASSERT_TRUE(controller.library());
        ASSERT_EQ(controller.sheetDataSource().numberOfItems(), count);
        QMainWindow *window = controller.window();
        window->show();
        window->activateWindow();
        // Focus and shortcuts depend on the active window, so activation is awaited before the
        // grid takes focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        grid()->setFocus();
    }
    GridView *grid() const { return controller.grid(); }
    void selectAll()
    {
        QSet<int> all;
        for (int item = 0; item < controller.sheetDataSource().numberOfItems(); ++item)
            all.insert(item);
        grid()->setSelection(all);
    }
    // The photo shown in a cell, as its files hold it once the sheet's writes ran.
    Photo onDisk(int item)
    {
        // Reading before the queued writes finish could return the old fields.
        controller.library()->waitForWrites();
        // visible() maps a cell to its index in photos(); the two numbers need not be equal.
        const Photo &photo = controller.library()->photos().at(controller.library()->visible().at(item));
        // The fields are read again from the files, so a rating held only in memory would not
        // pass.
        return Library::readCullFields(photo, LibraryServices::current()).photo;
    }
    bool sidecarWritten(int item) const
    {
        // This does not wait for writes, so call onDisk() or waitForWrites() first, or a missing
        // sidecar proves nothing.
        return QFile::exists(controller.library()->photos().at(controller.library()->visible().at(item)).sidecar());
    }

    QTemporaryDir folder;
    MainController controller;
    // Declared after the controller it refers to, so it is destroyed first. A test can also
    // replace it to change the `keys` setting.
    std::unique_ptr<EventMonitors> monitors;
    QList<Alert> alerts;
    QString answer = Alert::cancel;
};

} // namespace

TEST_F(EventMonitorsDesktop, ThreeOnASelectedCellWritesItsSidecarOnce)
{
    showSheet(4);
    // A menu item on the same key must not fire as well: the culling key comes first.
    QAction plainThree(QStringLiteral("Three"));
    plainThree.setShortcut(QKeySequence(Qt::Key_3));
    controller.window()->addAction(&plainThree);
    int menuThrees = 0;
    QObject::connect(&plainThree, &QAction::triggered, [&] { ++menuThrees; });

    grid()->setSelection({2});
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QTest::keyClick(grid(), Qt::Key_3);
    EXPECT_EQ(menuThrees, 0);
    EXPECT_EQ(onDisk(2).rating(), 3);
    EXPECT_TRUE(sidecarWritten(2));
    // The onDisk() call above has already waited for the writes, so the neighbour's missing
    // sidecar is a real result and not a matter of timing.
    EXPECT_FALSE(sidecarWritten(1));
    EXPECT_GE(controller.cullKeys().lastKeyActivity, before) << "a used key is stamped";
    EXPECT_EQ(MainController::undo().undoText(), "Rating") << "one change, one undo step";
}

TEST_F(EventMonitorsDesktop, ThreeWithTheWholeSheetSelectedAsksThenSetsAllForty)
{
    showSheet(40);
    selectAll();
    answer = QStringLiteral("Set for All 40");
    QTest::keyClick(grid(), Qt::Key_3);
    ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first().message, "Give 3 stars to all 40 photos?");
    EXPECT_EQ(alerts.first().buttons, (QStringList{"Set for All 40", "Cancel"}));
    // The rating is awaited in memory first; only then are the writes known to be under way and
    // worth waiting for.
    ASSERT_TRUE(Wait::until([&] { return controller.library()->photos().at(39).rating() == 3; }));
    controller.library()->waitForWrites();
    for (int item = 0; item < 40; ++item) {
        EXPECT_TRUE(sidecarWritten(item)) << item;
        EXPECT_EQ(onDisk(item).rating(), 3) << item;
    }
}

TEST_F(EventMonitorsDesktop, KeysWithCtrlOrAltAreTheMenus)
{
    showSheet(2);
    grid()->setSelection({0});
    int fired = 0;
    // The vector owns the actions through pointers, so they stay at the same address as it grows
    // and live until the key clicks are done.
    std::vector<std::unique_ptr<QAction>> actions;
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_3), QKeySequence(Qt::ALT | Qt::Key_3)}) {
        auto &action = actions.emplace_back(std::make_unique<QAction>(keys.toString()));
        action->setShortcut(keys);
        controller.window()->addAction(action.get());
        QObject::connect(action.get(), &QAction::triggered, [&] { ++fired; });
    }
    const QDateTime before = controller.cullKeys().lastKeyActivity;
    QTest::keyClick(grid(), Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(grid(), Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(onDisk(0).rating(), 0);
    EXPECT_EQ(controller.cullKeys().lastKeyActivity, before) << "a key passed on leaves no stamp";
}

TEST_F(EventMonitorsDesktop, KeysOfOtherWindowsAndOfSelfTestRunsPassOn)
{
    showSheet(2, false);
    grid()->setSelection({0});
    QTest::keyClick(grid(), Qt::Key_3);
    EXPECT_EQ(onDisk(0).rating(), 0) << "a self-test run's keys go to the windows";

    // Monitors are now on and item 0 is still selected, so only the window receiving the key can
    // keep the rating at 0.
    monitors = std::make_unique<EventMonitors>(controller, true);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_3);
    EXPECT_EQ(onDisk(0).rating(), 0) << "another window's key";
}

TEST_F(EventMonitorsDesktop, MetaClickOnACellReachesTheGridAsARightClick)
{
    showSheet(3);
    // The outer optional tells whether the handler ran, the inner one which item it was given.
    // Empty means no call; a call away from any cell would hold an empty inner value.
    std::optional<std::optional<int>> menuFor;
    grid()->onContextMenu = [&](std::optional<int> item) -> QMenu * {
        menuFor = item;
        return nullptr;
    };
    const QPoint cell = grid()->visualRect(1).center();

    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::MetaModifier, cell);
    ASSERT_TRUE(menuFor);
    EXPECT_EQ(*menuFor, 1);
    EXPECT_TRUE(grid()->selectedItems().isEmpty()) << "no left click reached the grid";

    // Without the reset, the first click's value would still be there and hide whether the second
    // click called the handler.
    menuFor.reset();
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::MetaModifier | Qt::ShiftModifier, cell);
    EXPECT_FALSE(menuFor) << "Shift with Meta is an ordinary click";
    EXPECT_TRUE(grid()->selectedItems().contains(1));
}
