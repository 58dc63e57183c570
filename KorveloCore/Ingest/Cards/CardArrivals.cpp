/*
 * Looks at each new mount at once and then by timer, until it proves to be a card, the looks run
 * out or its watch ends. `m_watching` decides whether a pending look still counts.
 */
#include "KorveloCore/Ingest/Cards/CardArrivals.h"

#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "Platform/Drives/Volumes.h"

#include <QTimer>

CardArrivals::CardArrivals(Volumes *volumes, QObject *parent)
    : QObject(parent)
{
    if (!volumes)
        return;
    connect(volumes, &Volumes::mounted, this, &CardArrivals::watch);
    connect(volumes, &Volumes::unmounted, this, [this](const QString &mountPoint) { m_watching.remove(mountPoint); });
}

void CardArrivals::watch(const QString &mountPoint)
{
    // Numbers start at 1, so the 0 that look() reads for a removed mount point matches no watch.
    const quint64 watch = ++m_watches;
    m_watching.insert(mountPoint, watch);
    // 5000 ms / 250 ms gives 20 more looks after the immediate one.
    look(mountPoint, watch, int(watchFor / lookEvery));
}

void CardArrivals::look(const QString &mountPoint, quint64 watch, int looksLeft)
{
    if (m_watching.value(mountPoint) != watch)
        return;
    if (CardScanner::isCard(mountPoint)) {
        m_watching.remove(mountPoint);
        emit cardMounted(mountPoint);
        return;
    }
    if (looksLeft <= 0) {
        m_watching.remove(mountPoint);
        return;
    }
    // With `this` as context, a pending look is dropped when the object is destroyed.
    QTimer::singleShot(lookEvery, this, [this, mountPoint, watch, looksLeft] { look(mountPoint, watch, looksLeft - 1); });
}
