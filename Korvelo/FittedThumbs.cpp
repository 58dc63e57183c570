#include "Korvelo/FittedThumbs.h"

#include <QImage>

FittedThumbs::FittedThumbs(QObject *parent)
    : QObject(parent)
{
    // About 60 MB (cost in kilobytes): several screens of cells.
    m_fitted.setMaxCost(60 * 1024);
    m_workers.setMaxThreadCount(2);
    m_workers.setObjectName(QStringLiteral("Thumbnail fitting"));
}

FittedThumbs::~FittedThumbs()
{
    m_workers.clear();
    m_workers.waitForDone();
}

std::optional<QPixmap> FittedThumbs::fitted(int item, const QPixmap &thumbnail, QSize target, qreal ratio)
{
    const qint64 source = thumbnail.cacheKey();
    if (const Entry *entry = m_fitted.object(item); entry && entry->source == source && entry->pixmap.size() == target)
        return entry->pixmap;
    if (const auto queued = m_queued.constFind(item);
        queued != m_queued.constEnd() && queued->source == source && queued->target == target)
        return std::nullopt;
    const Job job{source, target, m_generation};
    m_queued.insert(item, job);
    const QImage image = thumbnail.toImage();
    m_workers.start([this, item, job, image, ratio] {
        const QImage scaled = image.scaled(job.target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Dropped with this object if it is gone before the main thread gets to it.
        QMetaObject::invokeMethod(this, [this, item, job, scaled, ratio] { accept(item, job, scaled, ratio); },
                                  Qt::QueuedConnection);
    });
    return std::nullopt;
}

void FittedThumbs::accept(int item, const Job &job, const QImage &image, qreal ratio)
{
    const auto queued = m_queued.constFind(item);
    if (queued != m_queued.constEnd() && queued->source == job.source && queued->target == job.target)
        m_queued.erase(queued);
    if (job.generation != m_generation || image.isNull())
        return;
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    m_fitted.insert(item, new Entry{job.source, pixmap}, std::max(1, int(image.sizeInBytes() / 1024)));
    emit ready(item);
}

void FittedThumbs::clear()
{
    ++m_generation;
    m_fitted.clear();
    dropQueued();
}

void FittedThumbs::forget(int item)
{
    m_fitted.remove(item);
    m_queued.remove(item);
}

void FittedThumbs::dropQueued()
{
    m_workers.clear();
    // Running fittings still report; they are kept when they match what is shown.
    m_queued.clear();
}
