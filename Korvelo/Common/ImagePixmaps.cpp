#include "Korvelo/Common/ImagePixmaps.h"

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

void ImagePixmaps::prune(qsizetype limit, const std::function<QImage(const QString &)> &current)
{
    if (m_entries.size() <= limit)
        return;
    m_entries.removeIf([&](const auto &entry) { return current(entry.key()).cacheKey() != entry.value().image; });
}
