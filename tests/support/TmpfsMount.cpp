/*
 * Mounts a tmpfs of a fixed size, and can detach it, mount an empty one in its place or turn it
 * read-only. The constructor mounts through mountAgain() and the destructor goes through
 * unmount().
 */
#include "tests/support/TmpfsMount.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

QByteArray options(qint64 bytes)
{
    return "size=" + QByteArray::number(bytes) + ",mode=0755";
}

// Reads errno, so it has to be called straight after the mount call that failed.
QString refusal(const char *what)
{
    return QStringLiteral("%1 refused (%2); tests that need a real small or read-only file system need root")
        .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

TmpfsMount::TmpfsMount(qint64 bytes)
    : TmpfsMount(bytes, QString())
{
}

TmpfsMount::TmpfsMount(qint64 bytes, const QString &at)
    : m_path(at.isEmpty() ? m_folder.path() : at)
    , m_bytes(bytes)
{
    if (m_path.isEmpty()) {
        m_reason = QStringLiteral("no temporary folder");
        return;
    }
    mountAgain();
}

TmpfsMount::~TmpfsMount()
{
    unmount();
}

bool TmpfsMount::unmount()
{
    // The mark has to be taken while the files are still there; mountAgain() puts it back.
    if (m_mounted)
        m_mark.takeFrom(m_path);
    // MNT_DETACH takes the mount out of the folder tree even while files on it are open.
    if (m_mounted)
        m_mounted = ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH) != 0;
    return !m_mounted;
}

bool TmpfsMount::mountAgain()
{
    const QByteArray data = options(m_bytes);
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, data.constData()) == 0;
    if (!m_mounted)
        m_reason = refusal("mounting a tmpfs");
    else
        m_mark.putBack(m_path);
    return m_mounted;
}

bool TmpfsMount::remountReadOnly()
{
    const QByteArray data = options(m_bytes);
    // MS_REMOUNT changes the mount in place, so its files stay and can still be read.
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                data.constData()) == 0)
        return true;
    m_reason = refusal("remounting a tmpfs read-only");
    return false;
}
