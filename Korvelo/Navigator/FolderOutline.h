#pragma once

#include <QTreeView>

#include <functional>
#include <optional>

class NavigatorModel;
class QMenu;
class QMimeData;

// What the navigator's two folder lists (the favourites and the folder tree) share: rows
// of folders from a NavigatorModel, several selectable; a folder listed before is listed
// again in the background whenever it is expanded; a double-click opens or unfolds; a
// right-click asks for the folders' menu; photos dragged from the sheet drop onto a row.
//
// Main thread only.
class FolderOutline : public QTreeView
{
    Q_OBJECT

public:
    explicit FolderOutline(NavigatorModel *model, QWidget *parent = nullptr);

    NavigatorModel *navigatorModel() const { return m_model; }

    // The folder of `row`; empty when the row holds none.
    QString folderAt(const QModelIndex &row) const;
    // The folders a click on `row` concerns when it lands inside a multiple selection:
    // every selected folder, in row order; nullopt otherwise.
    std::optional<QStringList> foldersClicked(const QModelIndex &row) const;
    // What a double-click on `row` does: a folder holding only subfolders opens or closes;
    // any other opens as a sheet, in a new tab unless "doubleClickNewSheet" is false.
    void doubleClickedRow(const QModelIndex &row);
    // Lists the first shown row of `folder` afresh (its subfolders changed by our doing).
    void relistFolder(const QString &folder);
    // The row a drop at `position` (viewport coordinates) lands on: invalid for a drop
    // between two rows or below the last.
    QModelIndex rowDroppedOn(const QPoint &position) const;

    // For the owner to wire; an unset callback makes its event do nothing.
    // Opens `folders` as one sheet: in a new tab or the current one, with or without
    // their subfolders.
    std::function<void(const QStringList &folders, bool newTab, bool withSubfolders)> onOpenWith;
    // Asked first with a single double-clicked folder; true when it was a project's folder
    // and the question how to open it took over.
    std::function<bool(const QString &folder)> askProjectFolder;
    // How photos dragged onto `folder` would go (copy, move, or Qt::IgnoreAction for none),
    // given the operations the keys held allow (Ctrl: a copy only).
    std::function<Qt::DropAction(const QMimeData *drag, const QString &folder, Qt::DropActions allowed)> validatePhotoDrop;
    // Carries out a photo drop onto `folder`; true when it took the photos.
    std::function<bool(const QMimeData *drag, const QString &folder, Qt::DropActions allowed)> dropPhotos;
    // The menu for a right-click on `row` (invalid below the last row); null or empty
    // shows nothing. The outline shows the menu and deletes it when it closes.
    std::function<QMenu *(const QModelIndex &row)> menuFor;

protected:
    void selectAlone(const QModelIndex &index);
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    NavigatorModel *m_model;

private:
    void refreshExpanded(const QModelIndex &index);
    Qt::DropAction dropAction(const QDropEvent *event, const QModelIndex &row) const;
    // A drag offers the program's own targets a move unless Ctrl asks for a copy.
    static Qt::DropActions allowedBy(const QDropEvent *event);
};
