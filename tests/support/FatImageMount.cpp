/*
 * Creates an image file, formats it and mounts it with external programs, each step running only
 * if the one before succeeded. m_mounted and m_loopDevice record how far that got, so the
 * destructor undoes just those steps in reverse: unmounting, then detaching the loop device.
 */
#include "tests/support/FatImageMount.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

constexpr qint64 imageBytes = 32 * 1024 * 1024;

} // namespace

FatImageMount::FatImageMount(Kind kind)
{
    const QString image = m_work.filePath(QStringLiteral("card.img"));
    QFile file(image);
    if (!m_work.isValid() || !QDir().mkpath(path()) || !file.open(QIODevice::WriteOnly) || !file.resize(imageBytes)) {
        m_reason = QStringLiteral("no room for a disk image");
        return;
    }
    file.close();
    if (kind == Kind::vfat) {
        m_mounted = run(QStringLiteral("mkfs.vfat"), {image}) && run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, path()});
        return;
    }
    QString device;
    if (!run(QStringLiteral("mkfs.exfat"), {image}) || !run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device))
        return;
    // losetup prints the device with a newline, such as "/dev/loop0" and a line end, so it is
    // trimmed. Keeping it before the mount lets the destructor detach it even if mounting fails.
    m_loopDevice = device.trimmed();
    m_mounted = run(QStringLiteral("mount.exfat-fuse"), {m_loopDevice, path()});
}

FatImageMount::~FatImageMount()
{
    if (m_mounted)
        run(QStringLiteral("fusermount"), {QStringLiteral("-u"), path()});
    if (!m_loopDevice.isEmpty())
        run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loopDevice});
}

bool FatImageMount::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(program, arguments);
    // Success means ending within 30 seconds, without a crash and with exit code 0. A program that
    // isn't installed fails here as well.
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        if (output)
            *output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return true;
    }
    m_reason = QStringLiteral("%1 refused (%2); mounting a FAT image needs root, FUSE and the dosfstools, exfatprogs, "
                              "fusefat and exfat-fuse packages")
                   .arg(program, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return false;
}
