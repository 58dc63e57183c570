/*
 * Mounts a small tmpfs for a test and ties it to an object that cleans up after itself. `mount`
 * prepares the folder and hands back the owner; `unmount` and `mountAgain` then switch the drive
 * off and on, with m_mounted recording which state holds. Mounting again creates a new, empty
 * tmpfs, so earlier files do not return.
 */
#include "BackupTestMount.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace {

bool mountTmpfs(const QString &path, const QString &size)
{
    const QByteArray options = "size=" + size.toLatin1();
    return ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) == 0;
}

} // namespace

std::optional<BackupTestMount> BackupTestMount::mount(const QString &mountPoint, const QString &size)
{
    // Noted before the folder is made, so that one which existed already is never deleted at the
    // end.
    const bool created = !QDir(mountPoint).exists();
    if (created && !QDir().mkpath(mountPoint))
        return std::nullopt;
    if (!mountTmpfs(mountPoint, size)) {
        if (created)
            QDir().rmdir(mountPoint);
        return std::nullopt;
    }
    BackupTestMount result(mountPoint, size, created);
    result.m_mounted = true;
    return result;
}

BackupTestMount::BackupTestMount(QString path, QString size, bool createdFolder)
    : m_path(std::move(path))
    , m_size(std::move(size))
    , m_createdFolder(createdFolder)
{
}

BackupTestMount::BackupTestMount(BackupTestMount &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_size(std::move(other.m_size))
    , m_createdFolder(other.m_createdFolder)
    , m_mounted(other.m_mounted)
{
    // The emptied object must neither unmount the drive nor delete the folder that now belong to
    // the new one.
    other.m_mounted = false;
    other.m_createdFolder = false;
}

BackupTestMount::~BackupTestMount()
{
    // Has to come before the removal, which would otherwise work on the mounted drive's files.
    unmount();
    if (m_createdFolder) {
        // Whatever a faulty write left on the folder beneath the mount goes too.
        QDir(m_path).removeRecursively();
    }
}

bool BackupTestMount::remountReadOnly()
{
    return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool BackupTestMount::unmount()
{
    if (!m_mounted)
        return true;
    // Lazy, like a pulled drive: open files do not keep it in place.
    m_mounted = ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH) != 0;
    return !m_mounted;
}

bool BackupTestMount::mountAgain()
{
    if (!m_mounted)
        m_mounted = mountTmpfs(m_path, m_size);
    return m_mounted;
}

void fillUntilFree(const QString &folder, qint64 leave)
{
    QFile filler(folder + QStringLiteral("/filler"));
    filler.open(QIODevice::WriteOnly | QIODevice::Append);
    const QByteArray block(64 * 1024, 'x');
    for (;;) {
        struct statvfs info;
        if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
            return;
        const qint64 free = qint64(info.f_bavail) * qint64(info.f_frsize);
        if (free < leave)
            return;
        // With 1,500 bytes free and `leave` at 1,000 this writes 501, just enough to pass below
        // the limit.
        const qint64 chunk = std::min<qint64>(block.size(), free - leave + 1);
        // Without the flush the bytes could sit in QFile's buffer, and the next statvfs would not
        // count them.
        if (filler.write(block.constData(), chunk) != chunk || !filler.flush())
            return;
    }
}
