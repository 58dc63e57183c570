// The main menu's place in the delegate: built once into the main window, trimmed by the
// simple-menu mode, carrying the user's own shortcuts.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PhotoMenus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/Shell/MainMenu.h"
#include "Korvelo/Shell/SimpleMenus.h"
#include "Platform/Settings/Defaults.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>


void AppDelegate::buildMenu()
{
    const QPointer<AppDelegate> self(this);
    MainMenu::Inputs inputs{
        ColorClasses::current(),
        [self](CommandAction &item) {
            if (self)
                self->perform(item);
        },
        [self](QMenu &editIn) {
            if (self)
                self->fillEditIn(editIn);
        },
    };
    m_main.photoMenus().sendCommand = inputs.send;
    m_main.photoMenus().whyUnavailable = [self](const QString &command) {
        return self ? self->whyUnavailable(command) : std::nullopt;
    };
    m_menuBar = MainMenu::build(inputs);
    m_main.window()->setMenuBar(m_menuBar);
    markUnavailable();
    // A window built apart may be set after the menu: each opening looks again.
    for (QAction *top : m_menuBar->actions())
        if (top->menu()) {
            connect(top->menu(), &QMenu::aboutToShow, this, &AppDelegate::markUnavailable);
            connect(top->menu(), &QMenu::aboutToShow, this, &AppDelegate::tickStacks);
        }
    followWhatCommandsActOn();
    applySimpleMenus();
    // The first pass remembers the shortcuts given above as the built-in ones.
    MenuShortcuts::apply(m_menuBar);
    offerHomeInTheTabBar();
}

// The items with nothing to act on follow what they depend on, not only their menu's
// opening, so that a shortcut works as soon as there is something to do: the focus (typed
// text to undo or cut), the photos' change history, the settings the code replacements files are
// listed in, and the sheet's tabs.
void AppDelegate::followWhatCommandsActOn()
{
    QUndoStack &changes = MainController::undo();
    // Held by the menu bar, whose items they mark, and by the delegate: either may go first
    // (a window that outlives its delegate keeps its menu bar) while what the items follow
    // still changes.
    const QPointer<AppDelegate> self(this);
    const auto mark = [self] {
        if (self)
            self->markUnavailable();
    };
    connect(qApp, &QApplication::focusChanged, m_menuBar, mark);
    connect(&changes, &QUndoStack::canUndoChanged, m_menuBar, mark);
    connect(&changes, &QUndoStack::canRedoChanged, m_menuBar, mark);
    connect(&Defaults::standard(), &Defaults::changed, m_menuBar, mark);
    connect(&m_main.sheetTabs(), &SheetTabs::tabBarRefreshed, m_menuBar, mark);
}

void AppDelegate::tickStacks()
{
    if (!m_menuBar)
        return;
    for (CommandAction *item : m_menuBar->findChildren<CommandAction *>())
        if (item->command() == "toggleStacks")
            item->setChecked(m_main.sheetTargets().isStacked());
}

void AppDelegate::applySimpleMenus()
{
    if (m_menuBar)
        SimpleMenus::apply(*m_menuBar, Defaults::standard().boolValue(SimpleMenus::setting).value_or(false));
}

void AppDelegate::toggleSimpleMenus()
{
    Defaults &defaults = Defaults::standard();
    defaults.setValue(SimpleMenus::setting, !defaults.boolValue(SimpleMenus::setting).value_or(false));
    applySimpleMenus();
    MenuShortcuts::apply(m_menuBar);
}
