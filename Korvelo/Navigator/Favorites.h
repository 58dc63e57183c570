#pragma once

#include "Korvelo/Navigator/FolderSort.h"

#include <QStringList>

// The user's favourite folders as the settings keep them: "favorites", the paths in the
// order they were added, and "favoritesSort", the order the favourites list shows them in.
// A favourite whose folder is gone stays until the user removes it.
//
// Main thread only (the settings are written there).
namespace Favorites {

// The stored paths; empty when the setting is missing, entries that are not texts left out.
QStringList paths();
void setPaths(const QStringList &paths);
// Appends `folder` unless it is already there as written.
void add(const QString &folder);
// Removes every entry written as `folder`.
void remove(const QString &folder);

// nameUp when unset or not a sort.
FolderSort storedSort();
void setStoredSort(FolderSort sort);

// `paths` in `sort`, each named by its last component and dated by its folder's
// modification time read now (the distant past when it can't be read).
QStringList sorted(QStringList paths, FolderSort sort);

} // namespace Favorites
