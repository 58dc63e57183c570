/*
 * Paints in layers with the caller's painter: the picture and its shade first, then the lines,
 * which would otherwise be covered. The painter's pen, brush and hints are not restored, so a
 * caller sets its own before drawing more.
 */
#include "Korvelo/SocialCrop/CropPainting.h"

#include "Korvelo/SocialCrop/CropGeometry.h"

#include <QPainter>

namespace CropPainting {

namespace {

constexpr double shadeOpacity = 0.6;
constexpr double thirdsOpacity = 0.35;
constexpr double thirdsWidth = 0.5;
constexpr double outlineWidth = 1.5;

} // namespace

void pictureWithShade(QPainter &painter, const QImage &picture, const QRectF &shown, const QRectF &frame)
{
    // The picture is scaled to `shown`; without this hint it would be sampled coarsely.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown, picture);
    QColor shade(Qt::black);
    shade.setAlphaF(shadeOpacity);
    painter.fillPath(CropGeometry::shade(shown, frame), shade);
}

void thirdsAndOutline(QPainter &painter, const QRectF &frame)
{
    QColor thirds(Qt::white);
    thirds.setAlphaF(thirdsOpacity);
    painter.setPen(QPen(thirds, thirdsWidth));
    // One upright and one level line per part: a frame 300 wide starting at 10 gets upright lines
    // at 110 and 210.
    for (double part : {1.0 / 3, 2.0 / 3}) {
        const double x = frame.left() + frame.width() * part;
        const double y = frame.top() + frame.height() * part;
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    painter.setPen(QPen(Qt::white, outlineWidth));
    // drawRect also fills with the current brush, which would hide the picture.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
}

void loading(QPainter &painter, const QRectF &area)
{
    painter.setPen(QColor(160, 160, 160));
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("Loading…"));
}

} // namespace CropPainting
