/*
 * Keeps the favourite folders and their sort in the standard settings, with no copy held in
 * memory. Each call reads the settings afresh, and adding or removing reads the whole list,
 * changes it and writes it back. Ordering is done apart from storage: sorted() works on its own
 * copy and leaves the stored order alone.
 */
#include "Korvelo/Navigator/Favorites.h"

#include "Platform/Settings/Defaults.h"

#include <QFileInfo>

namespace {

const QString favoritesKey = QStringLiteral("favorites");
const QString favoritesSortKey = QStringLiteral("favoritesSort");

} // namespace

namespace Favorites {

QStringList paths()
{
    QStringList folders;
    for (const QVariant &entry : Defaults::standard().arrayValue(favoritesKey).value_or(QVariantList()))
        if (entry.typeId() == QMetaType::QString)
            folders.append(entry.toString());
    return folders;
}

void setPaths(const QStringList &paths)
{
    Defaults::standard().setValue(favoritesKey, paths);
}

void add(const QString &folder)
{
    QStringList folders = paths();
    // Compared letter for letter, so "/a" and "/a/" can both be stored. A folder already there
    // keeps its place.
    if (folders.contains(folder))
        return;
    folders.append(folder);
    setPaths(folders);
}

void remove(const QString &folder)
{
    QStringList folders = paths();
    folders.removeAll(folder);
    setPaths(folders);
}

FolderSort storedSort()
{
    return FolderSorts::fromString(Defaults::standard().stringValue(favoritesSortKey).value_or(QString()));
}

void setStoredSort(FolderSort sort)
{
    Defaults::standard().setValue(favoritesSortKey, FolderSorts::toString(sort));
}

QStringList sorted(QStringList paths, FolderSort sort)
{
    FolderSorts::sortBy(
        paths, sort, [](const QString &path) { return QFileInfo(path).fileName(); },
        [](const QString &path) {
            const QFileInfo info(path);
            return FolderSorts::dateKey(info.exists() ? info.lastModified() : QDateTime());
        });
    return paths;
}

} // namespace Favorites
