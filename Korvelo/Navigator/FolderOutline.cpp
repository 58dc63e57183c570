#include "Korvelo/Navigator/FolderOutline.h"

#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/Navigator/NavigatorRowDelegate.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "Platform/Settings/Defaults.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

namespace {

const QString newSheetKey = QStringLiteral("doubleClickNewSheet");

// After a drop the copies are still being made; the folder is looked at again once the
// first of them have landed.
constexpr int relistAfterDropMs = 500;

} // namespace

FolderOutline::FolderOutline(NavigatorModel *model, QWidget *parent)
    : QTreeView(parent)
    , m_model(model)
{
    setModel(model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new NavigatorRowDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    connect(this, &QTreeView::expanded, this, &FolderOutline::refreshExpanded);
    connect(this, &QTreeView::doubleClicked, this, &FolderOutline::doubleClickedRow);
}

// A folder listed before may have changed while it was closed; it shows what it had
// until the background listing says otherwise. A folder listed just now for the first
// time gets a second listing, which changes nothing.
void FolderOutline::refreshExpanded(const QModelIndex &index)
{
    if (SidebarNode *folder = m_model->node(index); folder && folder->isLoaded())
        m_model->relist(index);
}

void FolderOutline::relistFolder(const QString &folder)
{
    const QModelIndex row = m_model->indexOf(folder);
    if (row.isValid())
        m_model->forget(row);
}

QString FolderOutline::folderAt(const QModelIndex &row) const
{
    const SidebarNode *folder = m_model->node(row);
    return folder ? folder->path() : QString();
}

void FolderOutline::selectAlone(const QModelIndex &index)
{
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

std::optional<QStringList> FolderOutline::foldersClicked(const QModelIndex &row) const
{
    QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.size() < 2 || !selected.contains(row.siblingAtColumn(0)))
        return std::nullopt;
    std::sort(selected.begin(), selected.end(), [this](const QModelIndex &a, const QModelIndex &b) {
        return visualRect(a).top() < visualRect(b).top();
    });
    QStringList folders;
    for (const QModelIndex &at : selected)
        folders.append(folderAt(at));
    return folders;
}

void FolderOutline::doubleClickedRow(const QModelIndex &row)
{
    SidebarNode *folder = m_model->node(row);
    if (!folder)
        return;
    const auto clicked = foldersClicked(row);
    if (!clicked && askProjectFolder && askProjectFolder(folder->path()))
        return;
    // A folder of folders is for finding one's way, not for looking at.
    if (!clicked && m_model->hasChildren(row) && PhotoScanner::scan(folder->path()).isEmpty()
        && !folder->children(FolderSort::nameUp).isEmpty()) {
        setExpanded(row, !isExpanded(row));
        return;
    }
    const bool newTab = Defaults::standard().boolValue(newSheetKey).value_or(true);
    if (onOpenWith)
        onOpenWith(clicked.value_or(QStringList{folder->path()}), newTab, false);
}

void FolderOutline::contextMenuEvent(QContextMenuEvent *event)
{
    if (!menuFor)
        return;
    // The item views hand on the viewport's events: the position is the viewport's.
    QMenu *menu = menuFor(indexAt(event->pos()));
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->isEmpty())
        menu->deleteLater();
    else
        menu->popup(event->globalPos());
}

// As the item views tell a drop onto a row from one between rows: the outer fifth of the
// row (2 to 12 pixels) counts as between.
QModelIndex FolderOutline::rowDroppedOn(const QPoint &position) const
{
    const QModelIndex row = indexAt(position);
    if (!row.isValid())
        return {};
    const QRect rect = visualRect(row);
    const int margin = qBound(2, qRound(qreal(rect.height()) / 5.5), 12);
    if (position.y() - rect.top() < margin || rect.bottom() - position.y() < margin)
        return {};
    return row;
}

Qt::DropActions FolderOutline::allowedBy(const QDropEvent *event)
{
    return event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction;
}

Qt::DropAction FolderOutline::dropAction(const QDropEvent *event, const QModelIndex &row) const
{
    if (!row.isValid() || !event->mimeData()->hasUrls() || !validatePhotoDrop)
        return Qt::IgnoreAction;
    return validatePhotoDrop(event->mimeData(), folderAt(row), allowedBy(event));
}

void FolderOutline::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->accept();
    else
        event->ignore();
}

void FolderOutline::dragMoveEvent(QDragMoveEvent *event)
{
    const Qt::DropAction action = dropAction(event, rowDroppedOn(event->position().toPoint()));
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void FolderOutline::dropEvent(QDropEvent *event)
{
    const QModelIndex row = rowDroppedOn(event->position().toPoint());
    if (!row.isValid() || !dropPhotos || !dropPhotos(event->mimeData(), folderAt(row), allowedBy(event))) {
        event->ignore();
        return;
    }
    if (isExpanded(row)) {
        const QString folder = folderAt(row);
        QTimer::singleShot(relistAfterDropMs, this, [this, folder] {
            if (const QModelIndex shown = m_model->indexOf(folder); shown.isValid())
                m_model->relist(shown);
        });
    }
    event->acceptProposedAction();
}
