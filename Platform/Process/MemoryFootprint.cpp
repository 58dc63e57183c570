#include "Platform/Process/MemoryFootprint.h"

#include <QFile>

namespace MemoryFootprint {

namespace {

// The kibibytes of one "Name:   1234 kB" line; none when the line is missing or unreadable.
std::optional<qint64> kibibytes(const QByteArray &status, const QByteArray &name)
{
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith(name + ':'))
            continue;
        const QList<QByteArray> words = line.mid(name.size() + 1).simplified().split(' ');
        bool read = false;
        const qint64 value = words.value(0).toLongLong(&read);
        if (!read || words.value(1) != "kB")
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> fromStatus(const QByteArray &status)
{
    const std::optional<qint64> resident = kibibytes(status, "RssAnon");
    if (!resident)
        return std::nullopt;
    // Kernels built without swap leave the line out: nothing is swapped then.
    return (*resident + kibibytes(status, "VmSwap").value_or(0)) * 1024;
}

std::optional<qint64> current()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromStatus(status.readAll());
}

} // namespace MemoryFootprint
