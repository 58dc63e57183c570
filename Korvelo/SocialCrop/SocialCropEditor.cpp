/*
 * Draws the current photo's picture with the crop frame over it and turns drags and wheel turns
 * into new placements. No handler repaints directly: a gesture goes to the model through
 * setPlacement, the model emits changed, and that signal schedules the repaint. A drag runs from
 * press through move to release, with m_pressedAt and m_dragStart carrying its state between the
 * handlers.
 */
#include "Korvelo/SocialCrop/SocialCropEditor.h"

#include "Korvelo/SocialCrop/CropGeometry.h"
#include "Korvelo/SocialCrop/CropPainting.h"
#include "Korvelo/SocialCrop/SocialCropModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A drag begins once the pointer has moved this far from where it was pressed.
constexpr double dragThreshold = 1.0;

} // namespace

SocialCropEditor::SocialCropEditor(SocialCropModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setAccessibleName(QStringLiteral("Crop frame"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&m_model, &SocialCropModel::changed, this, qOverload<>(&QWidget::update));
}

void SocialCropEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const std::optional<QImage> picture = m_model.picture(m_model.current());
    if (!picture) {
        CropPainting::loading(painter, rect());
        return;
    }
    const QRectF shown = CropGeometry::shown(size(), picture->size());
    const QRectF frame = CropGeometry::frameOnScreen(shown, picture->size(), m_model.size(), m_model.placement());
    CropPainting::pictureWithShade(painter, *picture, shown, frame);
    CropPainting::thirdsAndOutline(painter, frame);
}

void SocialCropEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position();
}

void SocialCropEditor::mouseMoveEvent(QMouseEvent *event)
{
    const std::optional<QImage> picture = m_model.picture(m_model.current());
    if (!m_pressedAt || !picture)
        return;
    const QPointF translation = event->position() - *m_pressedAt;
    if (!m_dragStart) {
        // The larger of the two axes decides: a move of (0.6, 0.9) is still a click, while (0.2,
        // 1.0) begins the drag.
        if (std::max(std::abs(translation.x()), std::abs(translation.y())) < dragThreshold)
            return;
        // Taken once per drag. Later moves apply the whole distance from the press to this
        // placement; applying it to the model's current one would count earlier movement again.
        m_dragStart = m_model.placement();
    }
    const double scale = CropGeometry::pointScale(CropGeometry::shown(size(), picture->size()), picture->size());
    m_model.setPlacement(CropGeometry::dragged(*m_dragStart, m_model.size(), picture->size(), scale, translation));
}

void SocialCropEditor::mouseReleaseEvent(QMouseEvent *)
{
    m_pressedAt.reset();
    m_dragStart.reset();
}

void SocialCropEditor::wheelEvent(QWheelEvent *event)
{
    // Accepted even while the picture loads, so that the wheel does not pass on to a parent
    // widget.
    event->accept();
    if (!m_model.picture(m_model.current()))
        return;
    m_model.setPlacement(
        CropGeometry::zoomed(m_model.placement(), CropGeometry::wheelSteps(event->pixelDelta(), event->angleDelta())));
}
