// The right-click menu of the two folder lists, built afresh each time it opens. Each
// item acts on what the click concerned then: the folders of a multiple selection when
// the click landed inside it, else the clicked folder alone.
#include "Korvelo/Navigator/Sidebar.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/Common/Windows/UnopenedNotice.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"
#include "Korvelo/Navigator/FavoritesOutline.h"
#include "KorveloCore/Photos/ThumbCache.h"

#include <QMenu>

namespace {

// Three folders give " (3 folders together)"; a single one gives nothing, so its title stays
// plain.
QString together(const QStringList &folders)
{
    return folders.size() > 1 ? QStringLiteral(" (%1 folders together)").arg(folders.size()) : QString();
}

bool thumbnailsOffered(const QString &folder)
{
    switch (ThumbCache::policy()) {
    case ThumbCache::Policy::All:
        return true;
    case ThumbCache::Policy::Network:
        return ThumbCache::isNetwork(folder);
    case ThumbCache::Policy::Off:
        return false;
    }
    // Reached only by a value outside the enum. The switch has no default case, so a compiler can
    // warn when a policy is added and not handled.
    return false;
}

// A submenu of the two depths, "Folder Only" and "Folder and Subfolders…".
QMenu *addDepths(QMenu *menu, const QString &title, const QString &shallow, const std::function<void(bool deep)> &act)
{
    // The connections use the menu as their context, so they end with it, and each holds its own
    // copy of `act`.
    QMenu *depths = menu->addMenu(title);
    QObject::connect(depths->addAction(shallow), &QAction::triggered, menu, [act] { act(false); });
    QObject::connect(depths->addAction(QStringLiteral("Folder and Subfolders…")), &QAction::triggered, menu,
                     [act] { act(true); });
    return depths;
}

} // namespace

// Works out once which folders the click concerns and hands the helpers both forms: `folders` for
// actions that take several, `clicked` for those that take one. The menu is a child of the
// sidebar, so one its caller does not delete stays in memory until the sidebar goes.
QMenu *Sidebar::folderMenu(FolderOutline *list, const QModelIndex &row)
{
    auto *menu = new QMenu(this);
    menu->setAccessibleName(tr("Folder"));
    // A greyed item says why in its tool tip.
    menu->setToolTipsVisible(true);
    const QString clicked = list->folderAt(row);
    // Below the last row the caller gets a menu without items, not null, and so needs no separate
    // check.
    if (clicked.isEmpty())
        return menu;
    const QStringList folders = list->foldersClicked(row).value_or(QStringList{clicked});
    addOpenItems(menu, folders);
    menu->addSeparator();
    addFolderItems(menu, clicked, folders);
    addWorkItems(menu, clicked, folders);
    menu->addSeparator();
    addPlaceItems(menu, list, clicked);
    return menu;
}

void Sidebar::addOpenItems(QMenu *menu, const QStringList &folders)
{
    const bool one = folders.size() == 1;
    const QString suffix = together(folders);
    // Each row pairs a title with the two flags onOpenWith takes, so the four items share one
    // connect. Only the last two titles change between one folder and several; the suffix gives
    // the number.
    const struct {
        QString title;
        bool newTab;
        bool withSubfolders;
    } opens[] = {
        {QStringLiteral("Open folders and subfolders in new contact sheet"), true, true},
        {QStringLiteral("Open folders and subfolders replacing contact sheet"), false, true},
        {one ? QStringLiteral("Open folder in new contact sheet") : QStringLiteral("Open folders in new contact sheet"),
         true, false},
        {one ? QStringLiteral("Open folder replacing current contact sheet")
             : QStringLiteral("Open folders replacing current contact sheet"),
         false, false},
    };
    // The flags are copied into the lambda because the array is gone by the time an item is
    // chosen. onOpenWith is looked up at that moment, so a callback set after the menu was built
    // still counts.
    for (const auto &open : opens)
        connect(menu->addAction(open.title + suffix), &QAction::triggered, this,
                [this, folders, newTab = open.newTab, deep = open.withSubfolders] {
                    if (onOpenWith)
                        onOpenWith(folders, newTab, deep);
                });
    connect(menu->addAction(QStringLiteral("Add to current contact sheet")), &QAction::triggered, this,
            [this, folders] {
                if (onAddToSheet)
                    onAddToSheet(folders);
            });
}

// New folder, paste, rename and the Trash: a folder the program must not change (a
// drive's root, the home folder's own folders) is never offered the last two.
void Sidebar::addFolderItems(QMenu *menu, const QString &clicked, const QStringList &folders)
{
    const bool one = folders.size() == 1;
    // A single folder that must not change withdraws the item for the whole selection: three
    // folders with a drive's root among them get no Trash item. After the first refusal
    // canChange() is not asked again.
    bool allChangeable = true;
    for (const QString &folder : folders)
        allChangeable = allChangeable && canChange(folder);
    if (one) {
        connect(menu->addAction(QStringLiteral("New Folder…")), &QAction::triggered, this,
                [this, clicked] { newFolder(clicked); });
        // The number is taken while the menu is built, and an unset pasteCount counts as 0, which
        // leaves the item out. One file reads "Paste 1 File Here", three read "Paste 3 Files
        // Here".
        if (const int pasting = pasteCount ? pasteCount() : 0; pasting > 0)
            connect(menu->addAction(QStringLiteral("Paste %1 File%2 Here").arg(pasting).arg(pasting == 1 ? "" : "s")),
                    &QAction::triggered, this, [this, clicked] {
                        if (onPasteInto)
                            onPasteInto(clicked);
                    });
        if (allChangeable)
            connect(menu->addAction(QStringLiteral("Rename Folder…")), &QAction::triggered, this,
                    [this, clicked] { renameFolder(clicked); });
    }
    // Choosing this moves nothing yet: trashFolders() puts its question first, hence the ellipsis
    // in the title.
    if (allChangeable)
        connect(menu->addAction(one ? QStringLiteral("Move Folder to Trash…")
                                    : QStringLiteral("Move %1 Folders to Trash…").arg(folders.size())),
                &QAction::triggered, this, [this, folders] { trashFolders(folders); });
    // With several folders that may not all be changed, nothing was added above, and a separator
    // here would directly follow the one folderMenu() has just put in.
    if (one || allChangeable)
        menu->addSeparator();
}

// Space Saver, thumbnails and People.
void Sidebar::addWorkItems(QMenu *menu, const QString &clicked, const QStringList &folders)
{
    QMenu *spaceSaver = addDepths(menu, QStringLiteral("Space Saver"), QStringLiteral("Folder Only…"),
                                  [this, folders](bool deep) {
                                      if (onSpaceSaver)
                                          onSpaceSaver(folders, deep);
                                  });
    // Checked while the menu is built, to grey the whole submenu with its reason; the lambda
    // checks again when an item is chosen.
    if (!onSpaceSaver)
        Unavailable::mark(*spaceSaver->menuAction(), Unavailable::spaceSaver);
    // The clicked folder alone decides whether the item appears, while a build covers the whole
    // selection. Under the Network policy, a click on a network folder offers the build for every
    // folder selected with it.
    if (thumbnailsOffered(clicked)) {
        // Any run under way in the shared builder replaces the submenu with the stop item, so no
        // second build can be started from this menu meanwhile. Stopping is not limited to the
        // clicked folder.
        if (ThumbBuilder::shared().anyRunning())
            connect(menu->addAction(QStringLiteral("Stop Building Thumbnails")), &QAction::triggered, this,
                    [] { ThumbBuilder::shared().stopAll(); });
        else
            addDepths(menu, QStringLiteral("Build Thumbnails"), QStringLiteral("Folder Only"),
                      [this, folders](bool deep) {
                          if (onBuildThumbnails)
                              onBuildThumbnails(folders, deep);
                      });
    }
    // onPeopleFolder takes a single folder, so a multiple selection gets no People submenu.
    if (folders.size() == 1)
        addDepths(menu, QStringLiteral("People"), QStringLiteral("Folder Only…"), [this, clicked](bool deep) {
            if (onPeopleFolder)
                onPeopleFolder(clicked, deep);
        });
}

// Favourites and the file manager.
void Sidebar::addPlaceItems(QMenu *menu, FolderOutline *list, const QString &clicked)
{
    // Removal is offered only in the Favorites list, and there only on a folder that is itself a
    // favourite. Other rows of that list, and every row of the tree, get the item that adds.
    if (list == m_favorites && m_favorites->isFavorite(clicked))
        connect(menu->addAction(QStringLiteral("Remove from Favorites")), &QAction::triggered, this,
                [this, clicked] { m_favorites->removeFavorite(clicked); });
    else
        connect(menu->addAction(QStringLiteral("Add to Favorites")), &QAction::triggered, this,
                [this, clicked] { m_favorites->addFavorite(clicked); });
    // Like the favourites item, this acts on the clicked folder alone, even when the click landed
    // in a larger selection.
    connect(menu->addAction(QStringLiteral("Show in File Manager")), &QAction::triggered, this,
            [this, clicked] { UnopenedNotice::tell(this, FileManager::showItems({clicked})); });
}
