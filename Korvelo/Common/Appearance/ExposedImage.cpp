/*
 * Paints only the exposed part of a scaled image. draw() maps the exposed area back to whole
 * source pixels, takes them through region(), scales them to device pixels and paints them
 * clipped. No state is kept between calls.
 */
#include "Korvelo/Common/Appearance/ExposedImage.h"

#include <QPainter>

namespace ExposedImage {

namespace {

// The pixels of `image` inside `rect`, sharing its memory where whole bytes make a pixel.
QImage region(const QImage &image, const QRect &rect)
{
    // With less than a byte per pixel the left edge can fall inside a byte, which no pointer can
    // address, so these pixels are copied.
    if (image.depth() % 8 != 0)
        return image.copy(rect);
    // The result borrows these pixels, so it is valid only while `image` lives. It keeps the full
    // image's bytes per line to step from row to row.
    const uchar *first = image.constScanLine(rect.top()) + qsizetype(rect.left()) * (image.depth() / 8);
    QImage result(first, rect.width(), rect.height(), image.bytesPerLine(), image.format());
    result.setColorTable(image.colorTable());
    return result;
}

} // namespace

void draw(QPainter &painter, const QImage &image, const QRectF &placed, const QRectF &exposed, qreal ratio,
          Qt::TransformationMode mode)
{
    if (image.isNull() || placed.isEmpty())
        return;
    const QRectF target = placed.intersected(exposed);
    if (target.isEmpty())
        return;
    // Whole source pixels, and the points they cover.
    const double toImageX = image.width() / placed.width();
    const double toImageY = image.height() / placed.height();
    // Rounded outwards so that partly exposed pixels are included: at two image pixels a point, an
    // edge 10.25 points in maps to 20.5 and starts at pixel 20. The rounding can pass the image's
    // edge, hence the last intersection.
    const QRect source = QRectF((target.left() - placed.left()) * toImageX, (target.top() - placed.top()) * toImageY,
                                target.width() * toImageX, target.height() * toImageY)
                             .toAlignedRect()
                             .intersected(image.rect());
    if (source.isEmpty())
        return;
    const QRectF drawn(placed.left() + source.left() / toImageX, placed.top() + source.top() / toImageY,
                       source.width() / toImageX, source.height() / toImageY);
    // 100 source pixels at two a point cover 50 points, which at ratio 2 are 100 device pixels
    // again, so scaled() has nothing to resample.
    const QSize pixels = (drawn.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    QImage part = region(image, source).scaled(pixels, Qt::IgnoreAspectRatio, mode);
    part.setDevicePixelRatio(ratio);
    painter.save();
    // `drawn` can reach beyond `target` by the outward rounding; the clip trims that.
    painter.setClipRect(target, Qt::IntersectClip);
    painter.drawImage(drawn.topLeft(), part);
    painter.restore();
}

} // namespace ExposedImage
