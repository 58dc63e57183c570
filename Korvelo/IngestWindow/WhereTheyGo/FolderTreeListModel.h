#pragma once

#include "Korvelo/IngestModel/Folders/FolderTree.h"

#include <QAbstractListModel>

#include <functional>

// The rows of a folder tree for the where-they-go list: one item per row, with the texts
// the row shows (name, badge, photo count, help) and its tick box as a check state. A new
// tree of the same folders only announces the rows that changed, so a tick repaints a
// few rows, not thousands.
//
// Thread: main thread only.
class FolderTreeListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Called with a folder's path and whether its photos are to be copied.
    using OnTick = std::function<void(const QString &path, bool included)>;

    enum Role {
        BadgeRole = Qt::UserRole + 1, // "new", "adding to", or empty
        CaptionRole,                  // "12 photos", "12 left on the card", or empty
        GuidesRole,                   // "│  ├─"
    };

    explicit FolderTreeListModel(QObject *parent = nullptr);

    // Shows `tree`; without `onTick` no row offers a tick box.
    void setTree(const FolderTree &tree, OnTick onTick);
    const FolderTree &tree() const { return m_tree; }
    const FolderTree::Row &row(int index) const { return m_tree.rows.at(index); }
    // Whether the row has a tick box, and whether the box can be changed.
    bool hasBox(const FolderTree::Row &row) const;
    static bool boxEnabled(const FolderTree::Row &row);

    static QString guides(const FolderTree::Row &row);
    static QString nameText(const FolderTree::Row &row);
    static QString badge(const FolderTree::Row &row);
    static QString caption(const FolderTree::Row &row);
    static QString help(const FolderTree::Row &row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A check state change is handed to the tick callback; the row itself changes only when
    // the replanned tree comes back.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    bool sameFolders(const FolderTree &tree) const;

    FolderTree m_tree;
    OnTick m_onTick;
};
