#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

// The names of drives as the user reads them, wherever the program names a place: the
// drive's label, else its mount point's last folder; "Computer" for the system disk
// without a label; " (not plugged in)" after a remembered drive that is gone; "?" when
// the mount table can't be read. Views ask on every redraw, so each path's answer is
// kept for five seconds.
//
// Thread safety: any thread. The cache's lock is never held while a drive is asked, so
// a sleeping drive stalls only the caller that asked about it.
class VolumeNames
{
public:
    using Reader = std::function<QString(const QString &path)>;
    using Clock = std::function<QDateTime()>;

    static inline const QString systemDisk = QStringLiteral("Computer");

    // The process-wide cache, reading through readVolumeName.
    static VolumeNames &shared();

    explicit VolumeNames(Reader read = readVolumeName, Clock now = &QDateTime::currentDateTimeUtc);

    // The name of the drive that holds `path`, which need not exist (its nearest existing
    // folder decides). Two paths on one drive give the same name; each is cached apart.
    QString name(const QString &path);

    // Asks the mount table now.
    static QString readVolumeName(const QString &path);

private:
    struct Entry
    {
        QString name;
        QDateTime at;
    };

    const Reader m_read;
    const Clock m_now;
    std::mutex m_mutex; // guards m_names
    QHash<QString, Entry> m_names;
};
