// The main menu's keys and the photo context menu on the real main window in a real X
// server: keys typed with xdotool travel the desktop's own path to the menu's shortcuts,
// past the culling keyboard as in an ordinary run.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/Shell/EventMonitors.h"
#include "Korvelo/Shell/MainMenu.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

class MainMenuDesktop : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        delegate.buildMenu();
        main().windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            return int(alert.buttons.indexOf(answer));
        });
    }
    void TearDown() override { MainController::undo().clear(); }

    MainController &main() { return delegate.main(); }
    GridView *grid() { return main().grid(); }

    // A folder `name` of `count` RAW files (by name: their metadata goes to sidecars).
    QString folder(const QString &name, int count)
    {
        const QString path = root.filePath(name);
        for (int i = 0; i < count; ++i)
            TestFiles::put(path + QStringLiteral("/IMG_%1.CR3").arg(i, 3, 10, QChar(u'0')), "raw");
        return path;
    }

    // The main window showing the folders as tabs, the last one shown, active, the grid
    // focused.
    void showTabs(const QStringList &folders)
    {
        main().sheetTabs().newTab();
        for (const QString &path : folders)
            main().sheetTabs().open({path}, false, &path != &folders.first(), false, false);
        ASSERT_TRUE(main().library());
        QMainWindow *window = main().window();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        grid()->setFocus();
    }

    void selectAll()
    {
        QSet<int> all;
        for (int item = 0; item < main().sheetDataSource().numberOfItems(); ++item)
            all.insert(item);
        grid()->setSelection(all);
    }

    // Presses keys on the X server, as a user's keyboard would.
    static void press(const QString &keys)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
    }

    QList<int> ratings()
    {
        QList<int> found;
        for (const Photo &photo : main().library()->photos())
            found.append(photo.rating());
        return found;
    }

    QMenu *popup() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

    // Right-clicks a cell, as the desktop delivers it: a context-menu event at the cell.
    void rightClick(int item)
    {
        const QPoint at = grid()->visualRect(item).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid()->viewport(), &event);
    }

    QTemporaryDir root;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
    // The culling keyboard sits in front of the menus in every ordinary run.
    EventMonitors monitors{delegate.main(), true};
    QList<Alert> alerts;
    QString answer = QStringLiteral("Set for All 4");
};

} // namespace

// F3 shows only the tagged photos; F1 shows them all again.
TEST_F(MainMenuDesktop, F3ShowsOnlyTaggedPhotos)
{
    showTabs({folder(QStringLiteral("event"), 5)});
    grid()->setSelection({0, 2});
    main().cullKeys().setTag(true, false);
    press(QStringLiteral("F3"));
    ASSERT_TRUE(Wait::until([&] { return main().sheetDataSource().numberOfItems() == 2; }));
    EXPECT_EQ(main().library()->filter().view, SheetFilter::View::tagged);
    press(QStringLiteral("F1"));
    EXPECT_TRUE(Wait::until([&] { return main().sheetDataSource().numberOfItems() == 5; }));
}

// Alt+3 with every photo selected asks first, as a key does; Ctrl+Z takes the ratings
// back in one step.
TEST_F(MainMenuDesktop, AltThreeAsksBeforeRatingEverythingAndCtrlZUndoesIt)
{
    showTabs({folder(QStringLiteral("event"), 4)});
    selectAll();
    press(QStringLiteral("alt+3"));
    ASSERT_TRUE(Wait::until([&] { return ratings() == QList<int>({3, 3, 3, 3}); }));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Give 3 stars to all 4 photos?"));

    press(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(Wait::until([&] { return ratings() == QList<int>({0, 0, 0, 0}); }));
    EXPECT_EQ(alerts.size(), 1);
}

// Ctrl+Alt+Shift with a digit selects by color class, though Shift makes the digit's key
// a sign.
TEST_F(MainMenuDesktop, CtrlAltShiftDigitSelectsByColorClass)
{
    showTabs({folder(QStringLiteral("event"), 4)});
    grid()->setSelection({0, 2});
    main().cullKeys().setColorClass(2, false);
    grid()->setSelection({1});
    press(QStringLiteral("ctrl+alt+shift+2"));
    EXPECT_TRUE(Wait::until([&] { return grid()->selectedItems() == QList<int>({0, 2}); }));
}

// Ctrl++ and Ctrl+- tag and untag, however the keyboard makes its plus.
TEST_F(MainMenuDesktop, CtrlPlusTagsAndCtrlMinusUntags)
{
    showTabs({folder(QStringLiteral("event"), 3)});
    grid()->setSelection({1});
    const auto tagged = [&] { return main().library()->photos().at(main().library()->visible().at(1)).isTagged(); };
    press(QStringLiteral("ctrl+plus"));
    ASSERT_TRUE(Wait::until(tagged));
    press(QStringLiteral("ctrl+minus"));
    EXPECT_TRUE(Wait::until([&] { return !tagged(); }));
}

// In the preview window Ctrl with plus or minus zooms the loupe, however the keyboard
// makes its plus (Shift with =, = alone, the keypad's, a plus key of its own on a German
// layout), and tags nothing.
TEST_F(MainMenuDesktop, CtrlPlusAndMinusZoomThePreviewInsteadOfTagging)
{
    const QString path = root.filePath(QStringLiteral("event"));
    ASSERT_TRUE(QDir().mkpath(path));
    for (const QString &name : {QStringLiteral("IMG_001.JPG"), QStringLiteral("IMG_002.JPG")})
        Fixtures::writeJpeg(path, name, {.size = {2000, 1500}});
    showTabs({path});
    main().previewWiring().showInLoupe(1, 0);
    PreviewWindow *preview = main().preview();
    preview->show();
    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    const auto zoomed = [&] { return preview->pane()->zoomed() || main().loupeTools().pendingZoom(); };

    press(QStringLiteral("ctrl+plus"));
    ASSERT_TRUE(Wait::until(zoomed)) << "Ctrl+Shift+= zooms in";
    const auto zooms = [&](const char *keys, int direction) {
        const double before = main().loupeTools().zoomAmount();
        press(QString::fromLatin1(keys));
        return Wait::until([&] { return (main().loupeTools().zoomAmount() - before) * direction > 0; });
    };
    EXPECT_TRUE(zooms("ctrl+equal", 1));
    EXPECT_TRUE(zooms("ctrl+KP_Add", 1));
    EXPECT_TRUE(zooms("ctrl+minus", -1));
    EXPECT_TRUE(zooms("ctrl+KP_Subtract", -1));
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("de")}), 0);
    EXPECT_TRUE(zooms("ctrl+plus", 1)) << "the plus key of its own";
    for (const Photo &photo : main().library()->photos())
        EXPECT_FALSE(photo.isTagged()) << qPrintable(photo.url());
}

// Ctrl+Shift+] goes on to the next tab and from the last back to the first;
// Ctrl+Shift+[ goes back.
TEST_F(MainMenuDesktop, CtrlShiftBracketCyclesTabsWithWrap)
{
    showTabs({folder(QStringLiteral("one"), 1), folder(QStringLiteral("two"), 1), folder(QStringLiteral("three"), 1)});
    ASSERT_EQ(main().sheetTabs().tabs().size(), 3);
    ASSERT_EQ(main().sheetTabs().currentTab(), 2);
    press(QStringLiteral("ctrl+shift+bracketright"));
    ASSERT_TRUE(Wait::until([&] { return main().sheetTabs().currentTab() == 0; }));
    press(QStringLiteral("ctrl+shift+bracketleft"));
    EXPECT_TRUE(Wait::until([&] { return main().sheetTabs().currentTab() == 2; }));
}

// With a text field focused, Ctrl+A selects its text and leaves the photos alone.
TEST_F(MainMenuDesktop, CtrlAInATextFieldSelectsItsText)
{
    showTabs({folder(QStringLiteral("event"), 3)});
    grid()->setSelection({1});
    QLineEdit *field = main().views().navigator->searchField();
    field->setText(QStringLiteral("wedding"));
    field->deselect();
    field->setFocus();
    ASSERT_TRUE(Wait::until([&] { return field->hasFocus(); }));
    press(QStringLiteral("ctrl+a"));
    EXPECT_TRUE(Wait::until([&] { return field->selectedText() == QStringLiteral("wedding"); }));
    EXPECT_EQ(grid()->selectedItems(), QList<int>({1}));

    grid()->setFocus();
    press(QStringLiteral("ctrl+a"));
    EXPECT_TRUE(Wait::until([&] { return grid()->selectedItems().size() == 3; }));
}

// A right-click on a cell outside the selection selects it alone; the menu's header
// counts one photo.
TEST_F(MainMenuDesktop, RightClickOnAnUnselectedCellSelectsItAlone)
{
    showTabs({folder(QStringLiteral("event"), 5)});
    grid()->setSelection({0, 1, 2});
    rightClick(4);
    ASSERT_TRUE(Wait::until([&] { return popup(); }));
    EXPECT_EQ(popup()->actions().first()->text(), QStringLiteral("1 photo"));
    EXPECT_EQ(grid()->selectedItems(), QList<int>({4}));
    popup()->close();
}

// A rating chosen from the context menu with the mouse never asks, even with every photo
// selected.
TEST_F(MainMenuDesktop, ContextMenuRatingNeverAsks)
{
    showTabs({folder(QStringLiteral("event"), 4)});
    selectAll();
    rightClick(1);
    ASSERT_TRUE(Wait::until([&] { return popup(); }));
    QMenu *menu = popup();
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("4 photos"));
    QAction *three = nullptr;
    for (QAction *action : menu->findChildren<QAction *>())
        if (action->text() == QStringLiteral("★★★ 3 Stars"))
            three = action;
    ASSERT_TRUE(three);
    three->trigger();
    menu->close();
    EXPECT_TRUE(Wait::until([&] { return ratings() == QList<int>({3, 3, 3, 3}); }));
    EXPECT_TRUE(alerts.isEmpty());
}

// Without a sheet the main menu's "Edit in" offers only the disabled "Select a photo first".
TEST_F(MainMenuDesktop, EditInWithoutASheetHasOnlyADisabledEntry)
{
    main().sheetTabs().newTab();
    QMenu *editIn = nullptr;
    for (QAction *action : MainMenu::menu(*delegate.menuBar(), QStringLiteral("Image"))->actions())
        if (action->menu() && action->text() == QStringLiteral("Edit in"))
            editIn = action->menu();
    ASSERT_TRUE(editIn);
    emit editIn->aboutToShow();
    ASSERT_EQ(editIn->actions().size(), 1);
    EXPECT_EQ(editIn->actions().first()->text(), QStringLiteral("Select a photo first"));
    EXPECT_FALSE(editIn->actions().first()->isEnabled());
}
