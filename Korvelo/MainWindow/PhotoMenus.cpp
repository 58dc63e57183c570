// The right-click menus of the grid and the loupe: the photo menu with the moment's
// header, Edit item and optional items.
#include "Korvelo/MainWindow/PhotoMenus.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/ContactSheet/Grid/GridDelegate.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/EditorOffers.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/PhotoContextMenu.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QMenu>

PhotoMenus::PhotoMenus(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

QMenu *PhotoMenus::photoMenu()
{
    // Without an explicit choice, the menu addresses the loupe exactly when the preview window has
    // the keys.
    return photoMenu(m_neighbours.keys.previewKey());
}

QMenu *PhotoMenus::photoMenu(bool addressesLoupe)
{
    PhotoContextMenu::Inputs inputs;
    // Two separate counts are taken: the key targets give the header its number, while the
    // operation photos further down give the Edit item its own.
    inputs.targets = int(m_neighbours.keys.keyTargets().size());
    inputs.addressesLoupe = addressesLoupe;
    inputs.operationPhotos = int(m_neighbours.targets.opPhotos().size());
    inputs.classes = ColorClasses::current();
    inputs.swatches = ColorClassSwatches::swatches();
    inputs.editors = m_neighbours.editors.offeredEditors();
    if (const std::optional<EditorApp> editor = m_neighbours.editors.preferredEditorApp()) {
        inputs.preferredEditor = editor->path;
        inputs.preferredEditorName = editor->name;
    }
    inputs.pasteCount = FolderChanges::pasteCount();
    // Off a person sheet the field stays unset, which is what leaves the "Not ..." item out of the
    // menu.
    if (m_neighbours.sheet.library() && m_neighbours.sheet.library()->person())
        inputs.person = m_neighbours.sheet.library()->person()->name;
    // The functions are copied into the menu, so assigning sendCommand or whyUnavailable later
    // affects only menus opened after that.
    inputs.send = sendCommand;
    inputs.whyUnavailable = whyUnavailable;
    return PhotoContextMenu::build(inputs);
}

QMenu *PhotoMenus::gridMenu(std::optional<int> item)
{
    // With cells 2, 5 and 8 selected, a click on 5 keeps all three, while a click on 6 leaves 6
    // alone. The delegate is told of the change here, before photoMenu() counts the photos.
    if (item && !m_neighbours.sheet.grid()->isSelected(*item)) {
        m_neighbours.sheet.grid()->setSelection({*item});
        m_neighbours.selection.didSelectItems({*item});
    }
    // A click on empty space keeps the selection, so it too brings up the full menu while cells
    // are selected.
    if (m_neighbours.sheet.library() && m_neighbours.cells.numberOfItems() > 0 && !m_neighbours.sheet.grid()->selectedItems().isEmpty())
        return photoMenu();
    return PhotoContextMenu::pasteOnly(FolderChanges::pasteCount(), sendCommand);
}

QMenu *PhotoMenus::loupeMenu()
{
    if (!m_neighbours.sheet.currentPhotoIndex())
        return nullptr;
    // The commands address the loupe's photo once its window is the active one.
    m_neighbours.sheet.preview()->raise();
    m_neighbours.sheet.preview()->activateWindow();
    // The loupe is named outright instead of asking previewKey(), because a window system may
    // carry out the activation only after this call.
    QMenu *menu = photoMenu(true);
    // The loupe leaves its menus to their owner.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}
