/*
 * Keeps one pixmap per path and remakes it when its image or ratio no longer matches. Images are
 * meant to pass through prepared() or preparedOpaque() first, on the thread that makes them, so
 * that pixmap() has little left to do. Entries stay until forget(), clear() or prune() removes
 * them.
 */
#include "Korvelo/Common/Appearance/ImagePixmaps.h"

#include "Platform/Process/VectorUnit.h"

#include <algorithm>

namespace {

// Reads each pixel as 32 bits, so the image must already be in a 32-bit format. It stops at the
// first line holding a pixel that is not opaque.
bool isOpaque(const QImage &premultiplied)
{
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        if (!std::all_of(line, line + premultiplied.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return true;
}

} // namespace

QPixmap ImagePixmaps::pixmap(const QString &path, const QImage &image, qreal ratio)
{
    auto found = m_entries.find(path);
    if (found == m_entries.end() || found->image != image.cacheKey() || found->pixmap.devicePixelRatio() != ratio) {
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(ratio);
        found = m_entries.insert(path, Entry{image.cacheKey(), pixmap});
    }
    return found->pixmap;
}

QImage ImagePixmaps::prepared(QImage image)
{
    if (image.isNull())
        return image;
    VectorUnit::clearUpperHalves();
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return isOpaque(image) ? preparedOpaque(std::move(image)) : image;
}

QImage ImagePixmaps::preparedOpaque(QImage premultiplied)
{
    // An opaque pixel has the same bits in both layouts.
    premultiplied.reinterpretAsFormat(QImage::Format_RGB32);
    return premultiplied;
}

void ImagePixmaps::prune(qsizetype limit, const std::function<QImage(const QString &)> &current)
{
    if (m_entries.size() <= limit)
        return;
    // A null image has cache key 0, so a path for which `current` has nothing loses its entry.
    // Entries still current stay, even above the limit. `current` must not change this cache,
    // which is being walked.
    m_entries.removeIf([&](const auto &entry) { return current(entry.key()).cacheKey() != entry.value().image; });
}
