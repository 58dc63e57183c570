/*
 * Paints the photos of the shared model side by side and turns a click into the model's current
 * photo. Painting and clicking both take their places from cell(), so they cannot disagree. The
 * row keeps no copy of the pictures or the selection; it repaints when the model emits changed.
 */
#include "Korvelo/SocialCrop/CropStripRow.h"

#include "Korvelo/SocialCrop/CropGeometry.h"
#include "Korvelo/SocialCrop/CropPainting.h"
#include "Korvelo/SocialCrop/SocialCropModel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int spacing = 8;
constexpr int margin = 3;
constexpr double ringWidth = 2;
constexpr double ringRadius = 3;

} // namespace

CropStripRow::CropStripRow(SocialCropModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setAccessibleName(QStringLiteral("Photos"));
    // Taken once, from the number of photos the model holds now.
    setFixedSize(sizeHint());
    connect(&m_model, &SocialCropModel::changed, this, qOverload<>(&QWidget::update));
}

QRect CropStripRow::cell(int index) const
{
    // The photo at index 2 starts at 3 + 2 × (96 + 8) = 211.
    return {QPoint(margin + index * (cellSize.width() + spacing), margin), cellSize};
}

QSize CropStripRow::sizeHint() const
{
    const int count = int(m_model.photos().size());
    // Three photos need 6 + 288 + 16 = 310 by 78. The max() keeps an empty row from counting minus
    // one gap.
    return {2 * margin + count * cellSize.width() + std::max(count - 1, 0) * spacing, 2 * margin + cellSize.height()};
}

void CropStripRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int index = 0; index < m_model.photos().size(); ++index)
        paintCell(painter, index);
}

void CropStripRow::paintCell(QPainter &painter, int index) const
{
    const QRect area = cell(index);
    if (const std::optional<QImage> picture = m_model.picture(index)) {
        // Fitted at the origin first, then moved to the cell.
        const QRectF shown = CropGeometry::shown(area.size(), picture->size()).translated(area.topLeft());
        // The social size is common to all photos but the placement is each one's own, so
        // placements() needs an entry for every index.
        CropPainting::pictureWithShade(
            painter, *picture, shown,
            CropGeometry::frameOnScreen(shown, picture->size(), m_model.size(), m_model.placements().at(index)));
    } else {
        CropPainting::loading(painter, area);
    }
    if (index == m_model.current()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), ringWidth));
        painter.setBrush(Qt::NoBrush);
        // Half of the 2 point ring falls outside the cell; the margin of 3 keeps it from being cut
        // off.
        painter.drawRoundedRect(QRectF(area), ringRadius, ringRadius);
    }
}

void CropStripRow::mousePressEvent(QMouseEvent *event)
{
    // A click in a gap or the margin hits no cell and changes nothing.
    for (int index = 0; index < m_model.photos().size(); ++index)
        if (cell(index).contains(event->position().toPoint()))
            m_model.setCurrent(index);
}
