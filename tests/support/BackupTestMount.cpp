#include "tests/support/BackupTestMount.h"

#include <QDir>
#include <QFile>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace {

// The mounts these tests make stay inside the test process: it enters a private mount
// namespace before any thread exists (so every later thread shares it), and the machine,
// its desktop and tests running alongside never see a drive come or go.
const bool privateMounts = [] {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

} // namespace

std::optional<BackupTestMount> BackupTestMount::mount(const QString &mountPoint, const QString &size)
{
    return make(mountPoint, size, QString());
}

std::optional<BackupTestMount> BackupTestMount::bind(const QString &folder, const QString &mountPoint)
{
    return make(mountPoint, QString(), folder);
}

std::optional<BackupTestMount> BackupTestMount::make(const QString &mountPoint, const QString &size, const QString &boundFolder)
{
    if (!privateMounts)
        return std::nullopt;
    const bool created = !QDir(mountPoint).exists();
    if (created && !QDir().mkpath(mountPoint))
        return std::nullopt;
    BackupTestMount result(mountPoint, size, boundFolder, created);
    if (!result.attach())
        return std::nullopt;  // the destructor removes a folder it made
    return result;
}

BackupTestMount::BackupTestMount(QString path, QString size, QString boundFolder, bool createdFolder)
    : m_path(std::move(path))
    , m_size(std::move(size))
    , m_boundFolder(std::move(boundFolder))
    , m_createdFolder(createdFolder)
{
}

bool BackupTestMount::attach()
{
    const QByteArray target = QFile::encodeName(m_path);
    if (m_boundFolder.isEmpty()) {
        const QByteArray options = "size=" + m_size.toLatin1();
        m_mounted = ::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) == 0;
    } else {
        m_mounted = ::mount(QFile::encodeName(m_boundFolder).constData(), target.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    return m_mounted;
}

BackupTestMount::BackupTestMount(BackupTestMount &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_size(std::move(other.m_size))
    , m_boundFolder(std::move(other.m_boundFolder))
    , m_createdFolder(other.m_createdFolder)
    , m_mounted(other.m_mounted)
{
    other.m_mounted = false;
    other.m_createdFolder = false;
}

BackupTestMount::~BackupTestMount()
{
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
    return m_mounted || attach();
}

bool BackupTestMount::resize(const QString &size)
{
    const QByteArray options = "size=" + size.toLatin1();
    return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT, options.constData()) == 0;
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
        const qint64 chunk = std::min<qint64>(block.size(), free - leave + 1);
        if (filler.write(block.constData(), chunk) != chunk || !filler.flush())
            return;
    }
}
