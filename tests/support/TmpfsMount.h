#pragma once

#include "tests/support/CarriedMark.h"

#include <QString>
#include <QTemporaryDir>

// A small tmpfs mounted for one test: a real file system that fills up (ENOSPC) or turns
// read-only (EROFS) on demand. Mounting needs root; where the machine refuses,
// isMounted() is false and reason() says why, for GTEST_SKIP. Unmounted when destroyed.
class TmpfsMount
{
public:
    explicit TmpfsMount(qint64 bytes);
    // Mounted over the existing folder `at` (a server's folder, say) instead of one of its own.
    TmpfsMount(qint64 bytes, const QString &at);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool isMounted() const { return m_mounted; }
    const QString &reason() const { return m_reason; }
    const QString &path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }

    // Returns false (and sets reason()) when the remount is refused.
    bool remountReadOnly();
    // Pulls the drive out (its files go with it) and plugs in an empty one again, which
    // carries the mark the program gave the drive (CarriedMark).
    bool unmount();
    bool mountAgain();

private:
    QTemporaryDir m_folder;
    QString m_path;
    qint64 m_bytes;
    bool m_mounted = false;
    QString m_reason;
    CarriedMark m_mark;
};
