#pragma once

#include "Korvelo/ProjectPanel/ProjectPanelModel.h"

#include <QAbstractListModel>

#include <functional>

// One of the panel's folder lists as rows for a grid. A row keeps its place while its
// folder keeps its path, so a count or thumbnails arriving update that row in place (and
// the grid keeps its hover on it); a list of other folders replaces all rows.
//
// Roles: the title is the display and accessible text, `describe` gives the accessible
// description, and a folder found empty is disabled with the tooltip
// "No photos in <title> yet".
//
// Thread: main thread only.
class FolderListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using Folder = ProjectPanelModel::Folder;

    explicit FolderListModel(std::function<QString(const Folder &)> describe, QObject *parent = nullptr);

    void setFolders(const QList<Folder> &folders);
    const Folder &folder(int row) const { return m_folders.at(row); }

    static bool isFoundEmpty(const Folder &folder) { return folder.count == 0; }
    static QString emptyHelp(const Folder &folder);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool samePaths(const QList<Folder> &folders) const;

    std::function<QString(const Folder &)> m_describe;
    QList<Folder> m_folders;
};
