/*
 * Paints one picture centred and fitted inside a rounded, darkened frame; setImage stores it and
 * asks for the repaint that paintEvent carries out.
 */
#include "Korvelo/MetadataWindows/Info/InfoPhotoImage.h"

#include <QPainter>
#include <QPainterPath>

InfoPhotoImage::InfoPhotoImage(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Photo"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1, 1);
}

void InfoPhotoImage::setImage(const QImage &image)
{
    // Null images share the cache key 0, so clearing an already empty view asks for no redraw.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    ++m_changes;
    update();
}

void InfoPhotoImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), 6, 6);
    // The clip comes first, so it rounds the corners of both the fill and the picture.
    painter.setClipPath(frame);
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.35 * 255)));
    if (m_image.isNull())
        return;
    // The picture comes upright: fitted, never turned.
    QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(QRectF(rect()).center());
    painter.drawImage(target, m_image);
}
