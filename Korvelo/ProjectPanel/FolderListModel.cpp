/*
 * Serves the folders to the grid and picks the smaller update for a new list: the same ids in the
 * same order touch only rows whose count or thumbnails differ, anything else resets the model. A
 * folder found empty loses its enabled flag here, which the grid checks before showing a hover or
 * a menu.
 */
#include "Korvelo/ProjectPanel/FolderListModel.h"

FolderListModel::FolderListModel(std::function<QString(const Folder &)> describe, QObject *parent)
    : QAbstractListModel(parent)
    , m_describe(std::move(describe))
{
}

QString FolderListModel::emptyHelp(const Folder &folder)
{
    return QStringLiteral("No photos in ") + folder.title + QStringLiteral(" yet");
}

bool FolderListModel::samePaths(const QList<Folder> &folders) const
{
    // Given both ends, equal also fails when the lengths differ, so after a match setFolders can
    // index both lists by the same row.
    return std::equal(folders.cbegin(), folders.cend(), m_folders.cbegin(), m_folders.cend(),
                      [](const Folder &a, const Folder &b) { return a.id() == b.id(); });
}

void FolderListModel::setFolders(const QList<Folder> &folders)
{
    if (!samePaths(folders)) {
        beginResetModel();
        m_folders = folders;
        endResetModel();
        return;
    }
    for (int row = 0; row < folders.size(); ++row) {
        const Folder &now = folders.at(row);
        Folder &shown = m_folders[row];
        // Copies of one QImage share a cache key, so unchanged thumbnails are recognised without
        // comparing pixels.
        if (now.count == shown.count && now.thumbs.size() == shown.thumbs.size()
            && std::equal(now.thumbs.cbegin(), now.thumbs.cend(), shown.thumbs.cbegin(),
                          [](const QImage &a, const QImage &b) { return a.cacheKey() == b.cacheKey(); }))
            continue;
        shown = now;
        emit dataChanged(index(row), index(row));
    }
}

int FolderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_folders.size());
}

QVariant FolderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_folders.size())
        return {};
    const Folder &folder = m_folders.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return folder.title;
    case Qt::AccessibleDescriptionRole:
        return m_describe(folder);
    case Qt::ToolTipRole:
        // A count not yet known isn't equal to 0, so such a folder gets no tooltip and stays
        // enabled.
        return isFoundEmpty(folder) ? emptyHelp(folder) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_folders.size())
        return Qt::NoItemFlags;
    return isFoundEmpty(m_folders.at(index.row())) ? Qt::NoItemFlags : Qt::ItemIsEnabled;
}
