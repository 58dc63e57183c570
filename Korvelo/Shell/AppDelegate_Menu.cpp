// The main menu's place in the delegate: built once into the main window, trimmed by the
// simple-menu mode, carrying the user's own shortcuts.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/CommandAction.h"
#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"
#include "Korvelo/Shell/MainMenu.h"
#include "Korvelo/Shell/SimpleMenus.h"
#include "Platform/Defaults.h"

#include <QMainWindow>
#include <QMenuBar>

void AppDelegate::buildMenu()
{
    const QPointer<AppDelegate> self(this);
    MainMenu::Inputs inputs{
        ColorClasses::current(),
        Defaults::standard().boolValue(QStringLiteral("c2paSigningPreview")).value_or(false),
        [self](CommandAction &item) {
            if (self)
                self->perform(item);
        },
        {},
    };
    m_menuBar = MainMenu::build(inputs);
    m_main.window()->setMenuBar(m_menuBar);
    applySimpleMenus();
    // The first pass remembers the shortcuts given above as the built-in ones.
    MenuShortcuts::apply(m_menuBar);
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
