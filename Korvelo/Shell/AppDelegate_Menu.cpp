// The main menu's place in the delegate: built once into the main window, trimmed by the
// simple-menu mode, carrying the user's own shortcuts.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/CommandAction.h"
#include "Korvelo/Common/Unavailable.h"
#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PhotoMenus.h"
#include "Korvelo/Shell/FocusedText.h"
#include "Korvelo/Shell/MainMenu.h"
#include "Korvelo/Shell/SimpleMenus.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "Platform/Defaults.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

#include <algorithm>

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
        if (top->menu())
            connect(top->menu(), &QMenu::aboutToShow, this, &AppDelegate::markUnavailable);
    validateCut();
    validateUndoAndReload();
    applySimpleMenus();
    // The first pass remembers the shortcuts given above as the built-in ones.
    MenuShortcuts::apply(m_menuBar);
}

// Cut acts only on text: its item is enabled while an editable text field has the focus,
// checked each time the Edit menu opens.
void AppDelegate::validateCut()
{
    QMenu *edit = MainMenu::menu(*m_menuBar, QStringLiteral("Edit"));
    for (QAction *action : edit->actions()) {
        auto *item = qobject_cast<CommandAction *>(action);
        if (item && item->command() == QLatin1String("cut"))
            connect(edit, &QMenu::aboutToShow, item, [item] {
                const QString why = QStringLiteral("Cut takes typed text: click into a text field first.");
                Unavailable::mark(*item, FocusedText::isEditable() ? std::nullopt : std::optional(why));
            });
    }
}

// Undo and Redo are enabled while typed text has the focus or the photos' changes have a
// step to take back or do again; Reload Code Replacements while a code replacements file
// is on. Each follows what it depends on, not only the Edit menu's opening, so its
// shortcut works as soon as there is something to do.
void AppDelegate::validateUndoAndReload()
{
    QUndoStack &changes = MainController::undo();
    QMenu *edit = MainMenu::menu(*m_menuBar, QStringLiteral("Edit"));
    for (CommandAction *item : m_menuBar->findChildren<CommandAction *>()) {
        const QString command = item->command();
        std::function<std::optional<QString>()> whyNot;
        if (command == QLatin1String("undoChange") || command == QLatin1String("redoChange")) {
            const bool redo = command == QLatin1String("redoChange");
            whyNot = [&changes, redo]() -> std::optional<QString> {
                if (FocusedText::isEditable() || (redo ? changes.canRedo() : changes.canUndo()))
                    return std::nullopt;
                return redo ? QStringLiteral("Nothing to redo.") : QStringLiteral("Nothing to undo.");
            };
        } else if (command == QLatin1String("reloadCodes")) {
            whyNot = []() -> std::optional<QString> {
                const QList<CodeReplacements::FileEntry> files = CodeReplacements::shared().files();
                if (std::any_of(files.cbegin(), files.cend(), [](const auto &file) { return file.enabled; }))
                    return std::nullopt;
                return QStringLiteral("No code replacements file is on: add one with Set Code Replacements…");
            };
        } else {
            continue;
        }
        const auto refresh = [item, whyNot] { Unavailable::mark(*item, whyNot()); };
        // What they depend on: the focus, the photos' change history, and the settings the
        // code replacements files are listed in.
        connect(qApp, &QApplication::focusChanged, item, refresh);
        connect(&changes, &QUndoStack::canUndoChanged, item, refresh);
        connect(&changes, &QUndoStack::canRedoChanged, item, refresh);
        connect(&Defaults::standard(), &Defaults::changed, item, refresh);
        connect(edit, &QMenu::aboutToShow, item, refresh);
        refresh();
    }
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
