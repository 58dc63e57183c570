#include "Korvelo/PreviewWindow/FaceStripView.h"

#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/PreviewWindow/PreviewColors.h"
#include "Korvelo/SheetChrome/PaintedItemsAccessible.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor systemYellow(255, 204, 0);

} // namespace

FaceStripView::FaceStripView(QWidget *parent)
    : QWidget(parent)
    , m_noteField(new QLabel(this))
{
    PaintedItemsAccessible::install();
    setAccessibleName(QStringLiteral("Faces"));
    QFont font = m_noteField->font();
    font.setPointSizeF(11);
    m_noteField->setFont(font);
    m_noteField->setWordWrap(true);
    m_noteField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_noteField->setStyleSheet(QStringLiteral("color: rgba(191, 191, 191, 255);"));
    m_noteField->hide();
}

void FaceStripView::setCells(const QList<Cell> &cells)
{
    m_cells = cells;
    update();
    emit contentChanged();
}

void FaceStripView::setNote(const QString &note)
{
    m_note = note;
    m_noteField->setText(note);
    m_noteField->setVisible(!note.isEmpty());
    emit contentChanged();
}

QRectF FaceStripView::tileRect(int index, double width)
{
    const double side = (width - 8) / 3;
    return QRectF((side + 4) * (index % 3), (side + 4) * (index / 3), side, side);
}

std::pair<double, QColor> FaceStripView::border(const Cell &cell)
{
    if (cell.current)
        return {3, SheetLook::color(QStringLiteral("selected"))};
    if (cell.top)
        return {1.5, systemYellow};
    return {0, systemYellow};
}

void FaceStripView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_noteField->setGeometry(0, 4, width(), std::max(0, height() - 8));
}

void FaceStripView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < m_cells.size(); ++i)
        paintTile(painter, m_cells.at(i), tileRect(i, width()));
}

void FaceStripView::paintTile(QPainter &painter, const Cell &cell, const QRectF &tile) const
{
    painter.save();
    QPainterPath shape;
    shape.addRoundedRect(tile, 4, 4);
    painter.setClipPath(shape);
    painter.fillRect(tile, PreviewColors::card());
    if (!cell.image.isNull()) {
        // Filled, not fitted: what overflows the square is cut off.
        const QSizeF filled = QSizeF(cell.image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(tile.center() - QPointF(filled.width() / 2, filled.height() / 2), filled), cell.image);
    }
    const QRectF band(tile.left(), tile.bottom() - 14, tile.width(), 14);
    painter.fillRect(band, QColor(0, 0, 0, 140));
    QFont font = painter.font();
    font.setPointSizeF(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, cell.label);
    const auto [lineWidth, colour] = border(cell);
    if (lineWidth > 0) {
        // The border lies inside the tile, as a layer's border does.
        painter.setPen(QPen(colour, lineWidth * 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    painter.restore();
}

void FaceStripView::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_cells.size(); ++i)
        if (tileRect(i, width()).contains(event->position())) {
            pick(i);
            return;
        }
}

void FaceStripView::pick(int index)
{
    if (onPick)
        onPick(index);
}

QString FaceStripView::itemName(int item) const
{
    return m_cells.value(item).label;
}

QAccessible::State FaceStripView::itemState(int item) const
{
    QAccessible::State state;
    state.selectable = true;
    state.selected = m_cells.value(item).current;
    return state;
}

QStringList FaceStripView::itemActions(int) const
{
    return {QAccessibleActionInterface::pressAction()};
}

void FaceStripView::doItemAction(int item, const QString &)
{
    pick(item);
}
