/*
 * Lays folders out in equal cells and sizes the widget to hold all its rows. A width change or a
 * new number of folders runs relayout, which sets the column count, the cell size and the widget's
 * height; itemRect then places an item in its cell for both painting and the menu. Item data comes
 * from a FolderListModel the grid owns, and the chosen menu action passes the folder's path to
 * onOpen.
 */
#include "Korvelo/ProjectPanel/FolderGrid.h"

#include "Korvelo/ProjectPanel/FolderListModel.h"

#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <cmath>

// Nested so that it can reach the grid's private painter, model and pixmap cache.
class FolderGrid::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(FolderGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Folder &folder = m_grid->m_folders->folder(index.row());
        // A disabled item, a folder found empty, shows no hover because it has no menu to offer.
        const bool hover = option.state.testFlag(QStyle::State_MouseOver) && index.flags().testFlag(Qt::ItemIsEnabled);
        // Painters may leave state changed, as FolderTile::paint leaves its opacity lowered for an
        // empty folder; restoring keeps that from the next item.
        painter->save();
        m_grid->m_painter(*painter, m_grid->itemRect(index.row()), folder, hover, m_grid->m_pixmaps);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_grid->gridSize(); }

private:
    FolderGrid *m_grid;
};

FolderGrid::FolderGrid(const Sizing &sizing, Painter painter, std::function<QString(const Folder &)> describe,
                       QWidget *parent)
    : QListView(parent)
    , m_sizing(sizing)
    , m_painter(std::move(painter))
    , m_folders(new FolderListModel(std::move(describe), this))
{
    setModel(m_folders);
    setItemDelegate(new Delegate(this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // The page's gradient shows between the items.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractItemView::clicked, this, &FolderGrid::showMenu);
    connect(this, &QAbstractItemView::activated, this, &FolderGrid::showMenu);
    relayout();
}

void FolderGrid::setFolders(const QList<Folder> &folders)
{
    const int before = m_folders->rowCount();
    m_folders->setFolders(folders);
    if (m_folders->rowCount() != before)
        relayout();
}

QRectF FolderGrid::itemRect(int row) const
{
    const QRect cell = visualRect(m_folders->index(row));
    // In a cell 166 wide with 10 of spacing and a widest of 150, the item is 150 wide and starts 8
    // in.
    const qreal width = std::min(m_sizing.widest, gridSize().width() - m_sizing.columnSpacing);
    return QRectF(cell.left() + (gridSize().width() - width) / 2, cell.top(), width, m_sizing.height);
}

void FolderGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // relayout changes the height, which can bring another resize; acting on the width alone stops
    // that from repeating.
    if (event->size().width() != event->oldSize().width())
        relayout();
}

void FolderGrid::relayout()
{
    const qreal width = std::max(1, viewport()->width());
    // Columns have one gap fewer than their number, hence the extra spacing: width 500, narrowest
    // 150 and spacing 10 give floor(510 / 160) = 3.
    m_columns = std::max(1, int(std::floor((width + m_sizing.columnSpacing) / (m_sizing.narrowest + m_sizing.columnSpacing))));
    // Rounded down so the columns together don't exceed the viewport, which would wrap the last
    // one.
    const int cellWidth = int(std::floor(width / m_columns));
    const int cellHeight = int(std::ceil(m_sizing.height + m_sizing.rowSpacing));
    setGridSize(QSize(cellWidth, cellHeight));
    // Rounds up: 7 folders in 3 columns give (7 + 2) / 3 = 3 rows, and no folders give 0.
    const int rows = (m_folders->rowCount() + m_columns - 1) / m_columns;
    // The last row's spacing is kept: the items' shadows fall into it.
    setFixedHeight(rows * cellHeight);
    doItemsLayout();
}

void FolderGrid::showMenu(const QModelIndex &index)
{
    if (!index.isValid() || !index.flags().testFlag(Qt::ItemIsEnabled))
        return;
    // Copied, since popup returns at once and the folders may be replaced while the menu is open.
    const QString path = m_folders->folder(index.row()).url;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(m_folders->folder(index.row()).title);
    const auto open = [this, path](bool withSubfolders) {
        if (onOpen)
            onOpen(path, withSubfolders);
    };
    connect(menu->addAction(openText()), &QAction::triggered, this, [open] { open(false); });
    connect(menu->addAction(openWithSubfoldersText()), &QAction::triggered, this, [open] { open(true); });
    menu->popup(viewport()->mapToGlobal(itemRect(index.row()).bottomLeft().toPoint()));
}
