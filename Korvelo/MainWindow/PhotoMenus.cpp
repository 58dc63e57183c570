// The right-click menus of the grid and the loupe: the photo menu with the moment's
// header, Edit item and optional items.
#include "Korvelo/MainWindow/PhotoMenus.h"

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

PhotoMenus::PhotoMenus(MainController &main)
    : m_main(main)
{
}

QMenu *PhotoMenus::photoMenu()
{
    return photoMenu(m_main.cullKeys().previewKey());
}

QMenu *PhotoMenus::photoMenu(bool addressesLoupe)
{
    PhotoContextMenu::Inputs inputs;
    inputs.targets = int(m_main.cullKeys().targets().size());
    inputs.addressesLoupe = addressesLoupe;
    inputs.operationPhotos = int(m_main.sheetTargets().opPhotos().size());
    inputs.classes = ColorClasses::current();
    inputs.swatches = ColorClassSwatches::swatches();
    if (m_main.sheetOutput().editorApps)
        inputs.editors = m_main.sheetOutput().editorApps();
    if (const std::optional<EditorApp> editor = m_main.sheetOutput().preferredEditor ? m_main.sheetOutput().preferredEditor() : std::nullopt) {
        inputs.preferredEditor = editor->path;
        inputs.preferredEditorName = editor->name;
    }
    inputs.pasteCount = m_main.folderChanges().pasteCount();
    if (m_main.library() && m_main.library()->person())
        inputs.person = m_main.library()->person()->name;
    inputs.send = sendCommand;
    inputs.whyUnavailable = whyUnavailable;
    return PhotoContextMenu::build(inputs);
}

QMenu *PhotoMenus::gridMenu(std::optional<int> item)
{
    if (item && !m_main.grid()->isSelected(*item)) {
        m_main.grid()->setSelection({*item});
        m_main.didSelectItems({*item});
    }
    if (m_main.library() && m_main.sheetDataSource().numberOfItems() > 0 && !m_main.grid()->selectedItems().isEmpty())
        return photoMenu();
    return PhotoContextMenu::pasteOnly(m_main.folderChanges().pasteCount(), sendCommand);
}

QMenu *PhotoMenus::loupeMenu()
{
    if (!m_main.currentPhotoIndex())
        return nullptr;
    // The commands address the loupe's photo once its window is the active one.
    m_main.preview()->raise();
    m_main.preview()->activateWindow();
    QMenu *menu = photoMenu(true);
    // The loupe leaves its menus to their owner.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}
