#pragma once

#include "Korvelo/Common/Appearance/ImagePixmaps.h"
#include "Korvelo/ProjectPanel/ProjectPanelModel.h"

#include <QListView>

#include <functional>

class FolderListModel;
class QMenu;

// A grid of folders inside the project panel's scrolling page: as many columns as fit
// (each between the sizing's narrowest and widest, items centred in their columns), as
// tall as its rows, so the page scrolls rather than the grid. Only items in view are
// painted, each by the grid's painter. A click (or Return) on an enabled item opens its
// menu, "Open Folder" and "Open Folder and Subfolders", which calls `onOpen`.
//
// Thread: main thread only.
class FolderGrid : public QListView
{
    Q_OBJECT

public:
    using Folder = ProjectPanelModel::Folder;

    struct Sizing
    {
        qreal narrowest;
        qreal widest;
        qreal height;
        qreal columnSpacing;
        qreal rowSpacing;
    };

    // Paints one item in `rect` (its own size, inside its grid cell).
    using Painter = std::function<void(QPainter &, const QRectF &rect, const Folder &, bool hover, ImagePixmaps &)>;

    FolderGrid(const Sizing &sizing, Painter painter, std::function<QString(const Folder &)> describe,
               QWidget *parent = nullptr);

    void setFolders(const QList<Folder> &folders);
    FolderListModel *folders() const { return m_folders; }

    // The rectangle of the item of `row` itself, in the viewport.
    QRectF itemRect(int row) const;

    std::function<void(const QString &folder, bool withSubfolders)> onOpen;

    static QString openText() { return QStringLiteral("Open Folder"); }
    static QString openWithSubfoldersText() { return QStringLiteral("Open Folder and Subfolders"); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Delegate;

    void relayout();
    void showMenu(const QModelIndex &index);

    Sizing m_sizing;
    Painter m_painter;
    FolderListModel *m_folders;
    ImagePixmaps m_pixmaps;
    int m_columns = 1;
};
