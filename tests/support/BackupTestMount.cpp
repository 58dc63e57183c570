/*
 * Makes temporary mounts for tests and ties undoing them to the lifetime of one move-only object.
 * The three factories each fill a different field of Medium and go through make, whose attach
 * chooses the mount call by the field that is set; mountAgain attaches the same medium once more.
 * The destructor unmounts, then releases the loop device, then removes the folder if it was
 * created here. The factories depend on the private namespace entered during static
 * initialisation, without which make refuses.
 */
#include "tests/support/BackupTestMount.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace {

// The mounts these tests make stay inside the test process: it enters a private mount
// namespace before any thread exists (so every later thread shares it), and the machine,
// its desktop and tests running alongside never see a drive come or go.
const bool privateMounts = [] {
    // A new namespace starts with the propagation settings of the old one, so the recursive
    // MS_PRIVATE is what keeps later mounts from spreading back to the machine.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

bool finishedWell(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

} // namespace

std::optional<BackupTestMount> BackupTestMount::mount(const QString &mountPoint, const QString &size)
{
    return make(mountPoint, Medium{size, {}, {}});
}

std::optional<BackupTestMount> BackupTestMount::bind(const QString &folder, const QString &mountPoint)
{
    return make(mountPoint, Medium{{}, folder, {}});
}

std::optional<BackupTestMount> BackupTestMount::image(const QString &imageFile, const QString &mountPoint)
{
    // An existing image is mounted as it is, so a second call with the same file finds what the
    // first one left on it.
    if (!QFile::exists(imageFile)) {
        QFile file(imageFile);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(128 * 1024 * 1024))
            return std::nullopt;
        file.close();
        // -F lets mkfs.ext4 work on a plain file without asking, and -m 0 reserves no blocks for
        // root.
        if (!finishedWell(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-m"), QStringLiteral("0"), imageFile}))
            return std::nullopt;
    }
    QString device;
    if (!finishedWell(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), imageFile}, &device))
        return std::nullopt;
    std::optional<BackupTestMount> made = make(mountPoint, Medium{{}, {}, device.trimmed()});
    // make leaves the loop device to its caller on each failure, even when no object was built
    // yet, so it is detached here and only once.
    if (!made)
        finishedWell(QStringLiteral("losetup"), {QStringLiteral("-d"), device.trimmed()});
    return made;
}

std::optional<BackupTestMount> BackupTestMount::make(const QString &mountPoint, Medium medium)
{
    if (!privateMounts)
        return std::nullopt;
    // Noted before mkpath, because only a folder that was missing may be deleted at the end.
    // Parents that mkpath creates along the way stay.
    const bool created = !QDir(mountPoint).exists();
    if (created && !QDir().mkpath(mountPoint))
        return std::nullopt;
    BackupTestMount result(mountPoint, std::move(medium), created);
    if (!result.attach()) {
        result.m_medium.loopDevice.clear(); // the caller lets go of it
        return std::nullopt;                // the destructor removes a folder it made
    }
    return result;
}

BackupTestMount::BackupTestMount(QString path, Medium medium, bool createdFolder)
    : m_path(std::move(path))
    , m_medium(std::move(medium))
    , m_createdFolder(createdFolder)
{
}

bool BackupTestMount::attach()
{
    const QByteArray target = QFile::encodeName(m_path);
    if (!m_medium.loopDevice.isEmpty()) {
        m_mounted = ::mount(QFile::encodeName(m_medium.loopDevice).constData(), target.constData(), "ext4", 0, nullptr) == 0;
    } else if (!m_medium.boundFolder.isEmpty()) {
        m_mounted = ::mount(QFile::encodeName(m_medium.boundFolder).constData(), target.constData(), nullptr, MS_BIND, nullptr) == 0;
    } else {
        const QByteArray options = "size=" + m_medium.size.toLatin1();
        m_mounted = ::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) == 0;
        // A new tmpfs is empty, so the mark taken by unmount has to be put back; the other two
        // media keep their own files.
        if (m_mounted)
            m_mark.putBack(m_path);
    }
    return m_mounted;
}

BackupTestMount::BackupTestMount(BackupTestMount &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_medium(std::move(other.m_medium))
    , m_createdFolder(other.m_createdFolder)
    , m_mounted(other.m_mounted)
    , m_mark(other.m_mark)
{
    // The moved-from object is still destroyed. Without these resets its destructor would unmount
    // the drive, detach the loop device and delete the folder that now belong to the new object.
    other.m_mounted = false;
    other.m_createdFolder = false;
    other.m_medium.loopDevice.clear();
}

BackupTestMount::~BackupTestMount()
{
    // The unmount has to come first: deleting recursively through a mount still in place would
    // remove the drive's files, which for a bind mount are those of the bound folder.
    unmount();
    if (!m_medium.loopDevice.isEmpty())
        finishedWell(QStringLiteral("losetup"), {QStringLiteral("-d"), m_medium.loopDevice});
    if (m_createdFolder) {
        // Whatever a faulty write left on the folder beneath the mount goes too.
        QDir(m_path).removeRecursively();
    }
}

bool BackupTestMount::remountReadOnly()
{
    // MS_REMOUNT changes the mount in place, so its files stay. attach passes no read-only flag,
    // so a tmpfs pulled out and mounted again is writable.
    return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool BackupTestMount::unmount()
{
    // A drive already pulled out counts as success, so the destructor can call this after a test
    // has done so.
    if (!m_mounted)
        return true;
    // Taken while the drive is still there, since after the detach the path leads to the folder
    // beneath.
    m_mark.takeFrom(m_path);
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
    // The new size holds for the present mount only: attach goes back to the one kept in m_medium.
    return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT, options.constData()) == 0;
}

void fillUntilFree(const QString &folder, qint64 leave)
{
    QFile filler(folder + QStringLiteral("/filler"));
    // Appending lets a later call with a smaller `leave` carry on in the same file.
    filler.open(QIODevice::WriteOnly | QIODevice::Append);
    // Large writes while far from the goal, so that a drive fills in a moment.
    const QByteArray block(8 * 1024 * 1024, 'x');
    for (;;) {
        struct statvfs info;
        if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
            return;
        const qint64 free = qint64(info.f_bavail) * qint64(info.f_frsize);
        if (free < leave)
            return;
        // The extra byte takes the free space below the goal instead of exactly onto it. With 10
        // MiB free and 1 MiB to leave, the first write is 8 MiB and the second 1 MiB plus one
        // byte, which occupies a further page.
        const qint64 chunk = std::min<qint64>(block.size(), free - leave + 1);
        // The flush empties QFile's buffer, so that the next statvfs counts what was written. A
        // full drive ends the loop here.
        if (filler.write(block.constData(), chunk) != chunk || !filler.flush())
            return;
    }
}
