/*
 * Builds a drive out of a sparse image file and command-line tools: the constructor sizes the
 * file, format() puts a file system in it and losetup attaches it to a loop device. The device
 * name kept in m_device is what isReady() tests, so a step failing earlier leaves the drive not
 * ready and its cause in m_reason. mountAt() and reformat() go through unmount() first, and
 * m_mountPoint is set only after a mount has worked.
 */
#include "tests/support/LoopDrive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

// Sparse, and more than a backup keeps spare (BackupQueue::spareBytes).
constexpr qint64 imageBytes = 128 * 1024 * 1024;

// A volume serial of eight hexadecimal digits. mkfs.exfat and mkfs.vfat take theirs from the
// clock, so two drives formatted in one moment would share it: two drives, one file system id.
QString randomSerial()
{
    // Padded with zeros to eight digits, so 0x2a becomes 0000002a.
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

LoopDrive::LoopDrive(Kind kind, const QString &image)
    : m_kind(kind)
    , m_image(image)
{
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(imageBytes)) {
        m_reason = QStringLiteral("no room for a disk image");
        return;
    }
    file.close();
    QString device;
    // --show makes losetup print the device it picked, with a line end that trimmed() takes off
    // below.
    if (!format() || !run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device))
        return;
    m_device = device.trimmed();
}

LoopDrive::~LoopDrive()
{
    unmount();
    if (!m_device.isEmpty())
        run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
}

bool LoopDrive::format()
{
    switch (m_kind) {
    case Kind::ext4:
        return run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), m_image});
    case Kind::exfat:
        // The serial is written in a second step by tune.exfat, which gets it with a 0x prefix; &&
        // skips that step when formatting failed.
        return run(QStringLiteral("mkfs.exfat"), {m_image})
            && run(QStringLiteral("tune.exfat"), {QStringLiteral("-I"), QStringLiteral("0x") + randomSerial(), m_image});
    case Kind::fat:
        break;
    }
    return run(QStringLiteral("mkfs.vfat"), {QStringLiteral("-i"), randomSerial(), m_image});
}

bool LoopDrive::mountAt(const QString &folder, bool readOnly)
{
    if (!isReady() || !unmount() || !QDir().mkpath(folder))
        return false;
    const QString access = readOnly ? QStringLiteral("ro") : QStringLiteral("rw");
    if (m_kind == Kind::fat) {
        // For writing, fusefat is given rw+ where mount.exfat-fuse gets rw.
        if (!run(QStringLiteral("fusefat"), {QStringLiteral("-o"), readOnly ? access : QStringLiteral("rw+"), m_device, folder}))
            return false;
    } else if (m_kind == Kind::exfat) {
        if (!run(QStringLiteral("mount.exfat-fuse"), {QStringLiteral("-o"), access, m_device, folder}))
            return false;
    } else if (::mount(QFile::encodeName(m_device).constData(), QFile::encodeName(folder).constData(), "ext4",
                       readOnly ? MS_RDONLY : 0, nullptr) != 0) {
        m_reason = QStringLiteral("mount refused: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_mountPoint = folder;
    return true;
}

bool LoopDrive::unmount()
{
    if (m_mountPoint.isEmpty())
        return true;
    // MNT_DETACH takes the mount out of the tree at once, even with files open. On failure
    // m_mountPoint stays, so a later call tries again.
    if (::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH) != 0)
        return false;
    m_mountPoint.clear();
    return true;
}

bool LoopDrive::reformat()
{
    if (!unmount())
        return false;
    run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
    // Cleared before the new attach, so isReady() is false if formatting or losetup fails; the
    // device may come back under another name.
    m_device.clear();
    QString device;
    if (!format() || !run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, &device))
        return false;
    m_device = device.trimmed();
    return true;
}

bool LoopDrive::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(program, arguments);
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        if (output)
            *output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return true;
    }
    m_reason = QStringLiteral("%1 refused (%2); a test drive needs root, losetup, mkfs.ext4, mkfs.exfat, mkfs.vfat, exfat-fuse and fusefat")
                   .arg(program, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return false;
}
