#include "Korvelo/ProjectPanel/SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace SoftShadow {

namespace {

// One running-sum box blur along one direction of an 8-bit alpha image.
void boxBlur(QImage &mask, int halfWidth, bool horizontal)
{
    const int lines = horizontal ? mask.height() : mask.width();
    const int length = horizontal ? mask.width() : mask.height();
    const int window = 2 * halfWidth + 1;
    std::vector<uchar> line(size_t(length), 0);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uchar & { return horizontal ? mask.scanLine(l)[i] : mask.scanLine(i)[l]; };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sum = 0;
        for (int i = -halfWidth; i <= halfWidth; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = uchar(sum / window);
            const int leaving = i - halfWidth;
            const int entering = i + halfWidth + 1;
            sum += (entering < length ? line[size_t(entering)] : 0) - (leaving >= 0 ? line[size_t(leaving)] : 0);
        }
    }
}

// Three box passes come close to a Gaussian blur of standard deviation `sigma` pixels.
void blur(QImage &mask, qreal sigma)
{
    const int halfWidth = std::max(1, int(std::lround(sigma)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(mask, halfWidth, true);
        boxBlur(mask, halfWidth, false);
    }
}

QPixmap blurredMask(QSizeF size, qreal radius, qreal blurPoints, qreal ratio, qreal margin, const QColor &colour)
{
    const QString key = QStringLiteral("korvelo.softshadow/%1x%2/%3/%4/%5/%6")
                            .arg(size.width()).arg(size.height()).arg(radius).arg(blurPoints).arg(ratio)
                            .arg(colour.rgb(), 0, 16);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QSizeF full = size + QSizeF(2 * margin, 2 * margin);
    QImage mask(QSize(int(std::ceil(full.width() * ratio)), int(std::ceil(full.height() * ratio))), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(margin, margin), size), radius, radius);
        painter.fillPath(shape, Qt::black);
    }
    // A shadow's radius spans about two standard deviations of its blur.
    blur(mask, blurPoints * ratio / 2);
    QImage shadow = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // Keeps the blurred coverage, takes the colour.
        QPainter painter(&shadow);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(shadow.rect(), QColor(colour.rgb()));
    }
    pixmap = QPixmap::fromImage(shadow);
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

void paint(QPainter &painter, const QRectF &shape, qreal radius, qreal blur, qreal opacity, qreal offsetY,
           const QColor &colour)
{
    if (shape.isEmpty() || opacity <= 0)
        return;
    const qreal margin = std::ceil(blur * 1.5) + 1;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap mask = blurredMask(shape.size(), radius, blur, ratio, margin, colour);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity * colour.alphaF());
    painter.drawPixmap(shape.topLeft() + QPointF(-margin, offsetY - margin), mask);
    painter.restore();
}

} // namespace SoftShadow
