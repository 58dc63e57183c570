// The loupe's layers, painted bottom to top in widget (y-down) coordinates.
#include "Korvelo/Loupe/LoupeView.h"

#include "Korvelo/Common/Appearance/ExposedImage.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

// Paints the background, then the picture with its clipping overlay, then the shield, guides and
// level line, reading state that the layout code has prepared. A zoomed picture is drawn straight
// into its frame, a fitted one through a transform built from its placement. Both y-up conventions
// are resolved here: placements by subtracting from the height, overlay paths by flipping the
// painter.
QTransform LoupeView::placementTransform(const Placement &placement) const
{
    // Qt's clockwise turn in y-down coordinates is the layer's turn by minus the angle.
    QTransform transform;
    // At a height of 500, a position y of 200 with a shift of -100 lands 400 below the top. The
    // turn is applied to the picture before this move, so it pivots on its own centre.
    transform.translate(placement.position.x() + placement.shift.x(),
                        height() - (placement.position.y() + placement.shift.y()));
    transform.rotate(placement.angle);
    return transform;
}

void LoupeView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_background);
    paintPicture(painter, QRectF(event->rect()));
    paintOverlays(painter);
}

void LoupeView::paintPicture(QPainter &painter, const QRectF &exposed)
{
    if (m_zoomed) {
        // Above 100 % pixels show as sharp squares.
        const QRectF frame = toWidget(m_zoomFrame);
        const Qt::TransformationMode mode = m_zoomSharp ? Qt::FastTransformation : Qt::SmoothTransformation;
        ExposedImage::draw(painter, m_zoomImage, frame, exposed, devicePixelRatioF(), mode);
        paintSharpRegion(painter, frame, exposed);
        ExposedImage::draw(painter, m_clipping, frame, exposed, devicePixelRatioF(), Qt::FastTransformation);
        return;
    }
    if (m_image.isNull())
        return;
    const QSizeF size = m_imagePlacement.size;
    // Centred on the origin, which the transform carries to the picture's centre.
    const QRectF target(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    painter.save();
    painter.setTransform(placementTransform(m_imagePlacement));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
    if (!m_clipping.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, m_clipping);
    }
    painter.restore();
}

void LoupeView::paintOverlays(QPainter &painter)
{
    // The overlays' paths are y-up; one flip brings them to the widget.
    painter.save();
    // Maps y to height - y.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, height()));
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_shield.shown) {
        painter.fillPath(m_shield.path, m_shield.fill);
        painter.strokePath(m_shield.path, QPen(m_shield.stroke, 1));
    }
    if (m_guides.shown) {
        QPen pen(m_guides.stroke, 0.5);
        painter.strokePath(m_guides.path, pen);
        // A grid line has two points and a closed handle more, so only handles are filled.
        for (const QPolygonF &handle : m_guides.path.toSubpathPolygons())
            if (handle.size() > 2)
                painter.fillRect(handle.boundingRect(), m_guides.fill);
    }
    if (m_levelLine) {
        QPen pen(QColor(255, 204, 0), 1.5);
        // Dashes are measured in pen widths; dividing by 1.5 gives 6 points on and 4 off.
        pen.setDashPattern({6 / 1.5, 4 / 1.5});
        painter.setPen(pen);
        painter.drawLine(*m_levelLine);
    }
    painter.restore();
}
