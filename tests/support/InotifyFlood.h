#pragma once

#include <QFile>
#include <QString>

// Overflows the kernel's inotify queue of a watch on `folder` for real: more files are made
// than the queue holds (fs.inotify.max_queued_events) while the caller does not return to
// the event loop, so nothing reads the queue in between. Returns the number made.
inline int floodWithFiles(const QString &folder, const QString &suffix)
{
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    int limit = 16384;
    if (limitFile.open(QIODevice::ReadOnly))
        limit = limitFile.readAll().trimmed().toInt();
    const int count = limit + 100; // each file is at least one event
    for (int i = 0; i < count; ++i)
        QFile(folder + QStringLiteral("/flood_%1").arg(i) + suffix).open(QIODevice::WriteOnly);
    return count;
}
