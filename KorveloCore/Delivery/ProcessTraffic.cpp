/*
 * Reads a process's input and output counters from /proc and adds up the two that count bytes.
 */
#include "KorveloCore/Delivery/ProcessTraffic.h"

#include <QFile>
#include <QList>

namespace ProcessTraffic {

std::optional<qint64> bytesMoved(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<qint64> moved;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // Both prefixes are seven characters long, which mid(7) relies on.
        if (line.startsWith("rchar: ") || line.startsWith("wchar: "))
            moved = moved.value_or(0) + line.mid(7).toLongLong();
    }
    return moved;
}

} // namespace ProcessTraffic
