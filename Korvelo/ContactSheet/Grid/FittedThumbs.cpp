#include "Korvelo/ContactSheet/Grid/FittedThumbs.h"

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
        queued != m_queued.constEnd() && queued->job.source == source && queued->job.target == target)
        return std::nullopt;
    if (!m_waiting.contains(item))
        m_waiting.append(item);
    m_queued.insert(item, Request{Job{source, target, m_generation, ratio}, thumbnail});
    startWaiting();
    return std::nullopt;
}

void FittedThumbs::startWaiting()
{
    // One job queued behind each running one keeps the workers busy while the main thread
    // paints and has not taken up their results yet.
    while (m_running < 2 * m_workers.maxThreadCount() && !m_waiting.isEmpty()) {
        const int item = m_waiting.takeFirst();
        const auto queued = m_queued.find(item);
        if (queued == m_queued.end())
            continue;
        // The pixmap stays here: only the image may cross to the worker.
        const Job job = queued->job;
        const QImage image = queued->thumbnail.toImage();
        ++m_running;
        m_workers.start([this, item, job, image] {
            QImage scaled = image.scaled(job.target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // Dropped with this object if it is gone before the main thread gets to it.
            QMetaObject::invokeMethod(
                this, [this, item, job, scaled = std::move(scaled)]() mutable { accept(item, job, std::move(scaled)); },
                Qt::QueuedConnection);
        });
    }
}

void FittedThumbs::accept(int item, const Job &job, QImage image)
{
    --m_running;
    const auto queued = m_queued.constFind(item);
    if (queued != m_queued.constEnd() && queued->job.source == job.source && queued->job.target == job.target
        && !m_waiting.contains(item))
        m_queued.erase(queued);
    if (job.generation == m_generation && !image.isNull()) {
        const int cost = std::max(1, int(image.sizeInBytes() / 1024));
        // Moved, not copied: a copy would cost a fresh buffer on the main thread for every cell.
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(job.ratio);
        m_fitted.insert(item, new Entry{job.source, pixmap}, cost);
        emit ready(item);
    }
    startWaiting();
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
    m_waiting.removeOne(item);
}

void FittedThumbs::dropQueued()
{
    // Running fittings still report; they are kept when they match what is shown.
    for (int item : std::as_const(m_waiting))
        m_queued.remove(item);
    m_waiting.clear();
}
