#pragma once

#include "Korvelo/Navigator/FolderOutline.h"
#include "Korvelo/Navigator/FolderSort.h"

#include <QStringList>

class QAbstractButton;

// The navigator's favourites list: the user's favourite folders in their sort
// ("favoritesSort"), each openable onto its subfolders in the same sort. Favourites are
// not watched: an expanded favourite is brought up to date each time it is expanded.
//
// Main thread only.
class FavoritesOutline : public FolderOutline
{
    Q_OBJECT

public:
    explicit FavoritesOutline(QWidget *parent = nullptr);

    // The favourites in the order they were added. Writing stores them and rebuilds the
    // list, keeping the rows of the folders that stay.
    QStringList favorites() const;
    void setFavorites(const QStringList &folders);
    // Appends `folder` unless it is already a favourite.
    void addFavorite(const QString &folder);
    void removeFavorite(const QString &folder);
    // Whether `folder` is itself a favourite (not a folder shown under one).
    bool isFavorite(const QString &folder) const;

    // Rebuilds the list from the settings, in the current sort.
    void refreshFavoriteNodes();

    // Button action of the pane's sort button: pops up the sort menu; a pick reorders the
    // favourites and their subfolders and is kept in the settings.
    void sortFavorites(QAbstractButton *button);
    void setSort(FolderSort sort);
};
