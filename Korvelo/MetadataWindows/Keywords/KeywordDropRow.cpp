/*
 * Lets the rows of an item view receive dragged files. The object is both the view's delegate and
 * an event filter on its viewport: the filter finds the row under the pointer, hover() records it
 * in m_over, and paint() tints that row. A drop clears the tint and passes the row and paths to
 * the callback.
 */
#include "Korvelo/MetadataWindows/Keywords/KeywordDropRow.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

KeywordDropRow::KeywordDropRow(QAbstractItemView *view, Accept accept)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_accept(std::move(accept))
{
    view->setItemDelegate(this);
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
}

std::optional<QStringList> KeywordDropRow::paths(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return std::nullopt;
    QStringList result;
    // Two URLs of which one is local give one path. If none is local the result is an empty list,
    // which still counts as a drag with URLs and is accepted.
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            result.append(url.toLocalFile());
    }
    return result;
}

bool KeywordDropRow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const QModelIndex row = m_view->indexAt(drag->position().toPoint());
        if (row.isValid() && paths(drag->mimeData())) {
            drag->acceptProposedAction();
            hover(row);
        } else {
            drag->ignore();
            hover({});
        }
        // Consuming the event keeps the view's own drag handling, which asks the model, from
        // overriding the answer given here.
        return true;
    }
    case QEvent::DragLeave:
        hover({});
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // No DragLeave follows a drop, so the highlight is cleared here, before the callback can
        // change the model.
        hover({});
        const QModelIndex row = m_view->indexAt(drop->position().toPoint());
        const std::optional<QStringList> dropped = paths(drop->mimeData());
        if (!row.isValid() || !dropped) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        m_accept(row, *dropped);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event); // not the delegate's: the viewport is no editor
    }
}

void KeywordDropRow::hover(const QModelIndex &row)
{
    // Moves within one row stop here and cause no repaint.
    if (QModelIndex(m_over) == row)
        return;
    m_over = row;
    // The whole viewport is repainted, which covers both the row left and the row entered.
    m_view->viewport()->update();
}

void KeywordDropRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The tint is painted first so that the item's text lies on top of it. With no drag m_over is
    // invalid and equals no painted index.
    if (index == QModelIndex(m_over)) {
        QColor accent = option.palette.color(QPalette::Highlight);
        accent.setAlphaF(0.35f);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter->restore();
    }
    QStyledItemDelegate::paint(painter, option, index);
}
