// The Keyboard Shortcuts panel beside the main window with the program's own menu, in a
// real X server: keys travel the whole way (shortcut map, windows, widgets), so a recorded
// shortcut must be kept from the menu while it is recorded and then run its new command.
#include "Korvelo/KeyboardShortcuts/KeyboardShortcutsView.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/SettingsPanels.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/KeyboardShortcuts/BuiltMenu.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each test starts from cleared settings, a freshly built menu and an open, active panel. The
// commands that run are collected by path in ran, so a test can check both that the right command
// ran and that no other listed one did.
class KeyboardShortcutsDesktop : public testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the menu is built, so overrides or sets left by an earlier test can't
        // reach this one.
        Defaults::standard().remove(MenuShortcuts::overridesSetting);
        Defaults::standard().remove(MenuShortcuts::setsSetting);
        built.emplace();
        controller = &built->delegate.main();
        main = controller->window();
        for (const MenuShortcuts::Command &command : MenuShortcuts::items(&built->bar())) {
            // The path is captured by value because command is gone once the loop moves on, while
            // the connection lasts as long as the item.
            QObject::connect(command.item, &QAction::triggered, [this, path = command.path] { ran.append(path); });
        }
        main->show();
        controller->settingsPanels().showShortcuts();
        // value() gives null when no panel is kept under the key, and the ASSERT then ends SetUp
        // before the panel is used.
        panel = controller->panelWindows().panels.value(QStringLiteral("shortcuts"));
        ASSERT_TRUE(panel);
        activate(*panel);
    }
    // This key is the panel's autosave name, so a window state kept under it doesn't pass to the
    // next test.
    void TearDown() override { Defaults::standard().remove(QStringLiteral("KVshortcuts")); }

    // Without a window manager the focus request is lost when it reaches the X server
    // before the window is mapped: wait for it to show, and ask again if need be.
    static void activate(QWidget &window)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // At most three tries of up to two seconds each; the loop ends as soon as the window is
        // active.
        for (int attempt = 0; attempt < 3 && !window.isActiveWindow(); ++attempt) {
            window.raise();
            window.activateWindow();
            QTest::qWaitForWindowActive(&window, 2000);
        }
        ASSERT_TRUE(window.isActiveWindow());
    }
    // Finds a control by its accessible name among all descendants of the panel and returns the
    // first match. A miss is recorded with ADD_FAILURE, since ASSERT can't be used in a function
    // that returns a value.
    template<typename T = QPushButton>
    T *named(const QString &name)
    {
        for (T *control : panel->findChildren<T *>()) {
            if (control->accessibleName() == name)
                return control;
        }
        ADD_FAILURE() << "no control named " << name.toStdString();
        return nullptr;
    }
    void click(const QString &name) { QTest::mouseClick(named(name), Qt::LeftButton); }
    void record(const QString &path) { click(QStringLiteral("Shortcut of ") + path); }
    // A key as the windowing system delivers it to the active window.
    static void type(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent to the native window and not to a widget, so the shortcut map sees the key first
        // and focus decides who gets it afterwards. The handle exists only once the window has
        // been created natively, so show the window before typing.
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    // The cast is unchecked and relies on the "shortcuts" panel holding this view.
    KeyboardShortcutsView &view() const { return *static_cast<KeyboardShortcutsView *>(panel->view()); }

    // Optional so that SetUp can clear the settings before it is constructed. The controller and
    // main pointers below are taken from it and must not outlive it.
    std::optional<BuiltMenu::Delegate> built;
    MainController *controller = nullptr;
    QMainWindow *main = nullptr;
    QPointer<HostedWindow> panel;
    QStringList ran;
};

TEST_F(KeyboardShortcutsDesktop, ThePanelIsKeptUnderItsKey)
{
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Keyboard Shortcuts"));
    EXPECT_EQ(panel->autosaveName(), QStringLiteral("KVshortcuts"));
    // Asking a second time must bring back the same window, not make another one.
    controller->settingsPanels().showShortcuts();
    EXPECT_EQ(controller->panelWindows().panels.value(QStringLiteral("shortcuts")), panel);
    click(QStringLiteral("Done"));
    EXPECT_FALSE(controller->panelWindows().panels.contains(QStringLiteral("shortcuts")));
}

TEST_F(KeyboardShortcutsDesktop, ARecordedShortcutRunsItsNewCommand)
{
    record(BuiltMenu::findKeywordsPath);
    type(*panel, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);

    // The key still belonged to the structured keywords command when it was typed, so an empty
    // list shows that the panel took it before the menu could.
    EXPECT_TRUE(ran.isEmpty()) << ran.join(u',').toStdString();
    EXPECT_EQ(view().note(), QStringLiteral("Ctrl+Alt+K was on “Image › Structured Keywords Panel...”; that one has no shortcut now."));
    EXPECT_EQ(named(QStringLiteral("Shortcut of ") + BuiltMenu::structuredPath)->text(), QStringLiteral("–"));

    activate(*main);
    type(*main, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // Comparing the whole list also proves that the former owner of the key did not run.
    EXPECT_EQ(ran, QStringList{BuiltMenu::findKeywordsPath});
}

TEST_F(KeyboardShortcutsDesktop, LoneKeysAreRefusedAndEscapeLeavesEverythingAsItWas)
{
    record(BuiltMenu::selectOthersPath);
    type(*panel, Qt::Key_X);
    EXPECT_EQ(view().note(), QStringLiteral("Add Ctrl, Alt or Meta: single keys are kept for culling."));
    // A refused key doesn't end the recording; the same command is still waiting for a usable one.
    EXPECT_EQ(view().recording(), BuiltMenu::selectOthersPath);

    type(*panel, Qt::Key_Escape);

    EXPECT_EQ(view().recording(), std::nullopt);
    EXPECT_EQ(view().note(), KeyboardShortcutsView::singleKeyNote());
    EXPECT_TRUE(ran.isEmpty()) << ran.join(u',').toStdString();
    // Escape must store nothing at all, not even an override equal to the default.
    EXPECT_FALSE(Defaults::standard().contains(MenuShortcuts::overridesSetting));
    activate(*main);
    // Both commands are tried with their original keys, the one that was being recorded and the
    // one on Ctrl+Alt+K.
    type(*main, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    type(*main, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(ran, (QStringList{BuiltMenu::selectOthersPath, BuiltMenu::structuredPath}));
}

TEST_F(KeyboardShortcutsDesktop, ASavedSetIsUsedAgainAfterResettingAll)
{
    record(BuiltMenu::findKeywordsPath);
    type(*panel, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    auto *name = named<QLineEdit>(QStringLiteral("Set name"));
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Captioning"));
    click(QStringLiteral("Save as Set"));
    // The set has to be saved before this, as the reset takes the recorded shortcut away again.
    click(QStringLiteral("Reset All to Korvelo's"));

    activate(*main);
    type(*main, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(ran, QStringList{BuiltMenu::structuredPath});

    activate(*panel);
    click(QStringLiteral("Use This Set"));
    EXPECT_EQ(view().note(), QStringLiteral("Using “Captioning”."));
    activate(*main);
    type(*main, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // The list keeps growing through the test: the first entry is from after the reset, the second
    // from after the set was chosen, both by the same key.
    EXPECT_EQ(ran, (QStringList{BuiltMenu::structuredPath, BuiltMenu::findKeywordsPath}));

    activate(*panel);
    // Return, typed with no button clicked, closes the panel as "Done" does.
    type(*panel, Qt::Key_Return);
    EXPECT_FALSE(controller->panelWindows().panels.contains(QStringLiteral("shortcuts")));
}

} // namespace
