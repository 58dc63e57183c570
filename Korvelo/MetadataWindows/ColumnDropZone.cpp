/*
 * Draws a dashed strip and turns a drop on it into a signal. FieldEditRow::droppedId decides both
 * when a drag enters and when it is released whether the data holds a field id, and the signal
 * carries that id with the column number given at construction. Nothing is moved here: that is
 * left to whoever is connected.
 */
#include "Korvelo/MetadataWindows/ColumnDropZone.h"

#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/MetadataWindows/FieldEditRow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>

namespace {

const QString dropText = QStringLiteral("Drop here to move to the end of this column");

} // namespace

ColumnDropZone::ColumnDropZone(int column, QWidget *parent)
    : QWidget(parent)
    , m_column(column)
{
    setFixedHeight(26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    setAccessibleName(dropText);
}

void ColumnDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen dashed(SystemColors::tertiaryLabel(), 1, Qt::CustomDashLine);
    dashed.setDashPattern({4, 4});
    painter.setPen(dashed);
    // The half-pixel inset keeps the one-pixel outline, which is centred on its path, inside the
    // widget instead of clipped at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() - 2);
    painter.setFont(small);
    painter.setPen(SystemColors::tertiaryLabel());
    painter.drawText(rect(), Qt::AlignCenter, dropText);
}

void ColumnDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag left unaccepted here gets no drop event, so other data never reaches dropEvent.
    if (FieldEditRow::droppedId(event->mimeData()))
        event->acceptProposedAction();
}

void ColumnDropZone::dropEvent(QDropEvent *event)
{
    const std::optional<QString> id = FieldEditRow::droppedId(event->mimeData());
    if (!id)
        return event->ignore();
    event->acceptProposedAction();
    emit dropped(*id, m_column);
}
