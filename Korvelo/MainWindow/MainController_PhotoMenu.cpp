// The right-click menus of the grid and the loupe: the photo menu with the moment's
// header, Edit item and optional items.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/ColorClassSwatches.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/PhotoContextMenu.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QMenu>

// Takes the answer from cullKeys().previewKey(), while loupeMenu() already knows it and calls the
// other overload with true.
QMenu *MainController::photoMenu()
{
    return photoMenu(cullKeys().previewKey());
}

QMenu *MainController::photoMenu(bool addressesLoupe)
{
    PhotoContextMenu::Inputs inputs;
    inputs.targets = int(cullKeys().targets().size());
    inputs.addressesLoupe = addressesLoupe;
    inputs.operationPhotos = int(sheetTargets().opPhotos().size());
    inputs.classes = ColorClasses::current();
    inputs.swatches = ColorClassSwatches::swatches();
    // Both editor hooks are callables that may be unset, so each is tested before it is called.
    // Without a preferred editor its path and name keep the defaults of Inputs.
    if (sheetOutput().editorApps)
        inputs.editors = sheetOutput().editorApps();
    if (const std::optional<EditorApp> editor = sheetOutput().preferredEditor ? sheetOutput().preferredEditor() : std::nullopt) {
        inputs.preferredEditor = editor->path;
        inputs.preferredEditorName = editor->name;
    }
    inputs.pasteCount = folderChanges().pasteCount();
    if (m_library && m_library->person())
        inputs.person = m_library->person()->name;
    inputs.send = sendCommand;
    return PhotoContextMenu::build(inputs);
}

QMenu *MainController::gridMenu(std::optional<int> item)
{
    // A right-click inside the selection keeps it, one outside replaces it: with items 2, 3 and 4
    // selected, item 3 gives a menu for all three, item 7 for itself alone.
    if (item && !m_grid->isSelected(*item)) {
        m_grid->setSelection({*item});
        didSelectItems({*item});
    }
    // Tested after the selection may have changed above. With no sheet, no items or nothing
    // selected, pasting is all that is offered.
    if (m_library && sheetDataSource().numberOfItems() > 0 && !m_grid->selectedItems().isEmpty())
        return photoMenu();
    return PhotoContextMenu::pasteOnly(folderChanges().pasteCount(), sendCommand);
}

QMenu *MainController::loupeMenu()
{
    // Callers must expect null here, when no photo is current.
    if (!currentPhotoIndex())
        return nullptr;
    // The commands address the loupe's photo once its window is the active one.
    preview()->raise();
    preview()->activateWindow();
    // True is passed outright because activateWindow() only asks the window system, and the window
    // may not be active yet when the menu is built.
    QMenu *menu = photoMenu(true);
    // The loupe leaves its menus to their owner.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}
