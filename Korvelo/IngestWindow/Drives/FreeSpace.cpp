/*
 * Looks up the mounted drive first, then a text kept for its mount point, and measures only when
 * that text is missing or has expired. The cache is shared by all callers, so two folders on one
 * drive use one measurement.
 */
#include "Korvelo/IngestWindow/Drives/FreeSpace.h"

#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Platform/Drives/Volumes.h"

#include <QDeadlineTimer>
#include <QHash>

#include <mutex>

namespace {

constexpr int keptMilliseconds = 10'000;

struct Measured
{
    QString text;
    QDeadlineTimer fresh;
};

std::mutex cacheLock;
QHash<QString, Measured> cache; // by mount point; guarded by cacheLock

QString measure(const QString &mountPoint)
{
    const std::optional<qint64> free = Volumes::freeSpace(mountPoint);
    // Zero counts as a failed measurement. The empty text is cached like any other.
    if (!free || *free <= 0)
        return {};
    return SizeText::bytes(*free) + QStringLiteral(" free");
}

} // namespace

QString FreeSpace::text(const QString &path)
{
    const Drive drive = Volumes::shared().drive(path);
    if (!drive.mounted)
        return QStringLiteral("not plugged in");
    {
        std::lock_guard lock(cacheLock);
        const auto found = cache.constFind(drive.mountPoint);
        if (found != cache.cend() && !found->fresh.hasExpired())
            return found->text;
    }
    const QString text = measure(drive.mountPoint);
    std::lock_guard lock(cacheLock);
    // Two threads may miss at once and both measure; the later insert replaces the earlier.
    cache.insert(drive.mountPoint, {text, QDeadlineTimer(keptMilliseconds)});
    return text;
}
