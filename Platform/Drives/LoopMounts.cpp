#include "Platform/Drives/LoopMounts.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Drives/MountTable.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString failed(const QString &what, int error)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

QString bindingFailed(const QString &image, const QString &device, int error)
{
    return failed(QStringLiteral("couldn't bind ") + image + QStringLiteral(" to ") + device, error);
}

// The kernel's file systems that live on a block device, in its own order.
QStringList blockFileSystems()
{
    QFile table(QStringLiteral("/proc/filesystems"));
    QStringList types;
    if (!table.open(QIODevice::ReadOnly))
        return types;
    for (const QByteArray &line : table.readAll().split('\n')) {
        if (!line.startsWith("nodev") && !line.trimmed().isEmpty())
            types.append(QString::fromLatin1(line.trimmed()));
    }
    return types;
}

// A free loop device bound to `image`, open as `loop`: it frees itself when its last user
// lets go, so the caller holds it open until the volume is mounted.
struct BoundLoop
{
    QString device;
    FileDescriptor loop;
};

std::optional<BoundLoop> bindLoop(const QString &image, bool readOnly, QString &failure)
{
    const int access = readOnly ? O_RDONLY : O_RDWR;
    const FileDescriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
    if (!control.isOpen()) {
        failure = failed(QStringLiteral("no loop devices"), errno);
        return std::nullopt;
    }
    const FileDescriptor file(::open(QFile::encodeName(image).constData(), access | O_CLOEXEC));
    // Another process may bind the device the kernel called free before this one does: the
    // binding is then refused as busy, and the next free device is asked for.
    constexpr int attempts = 16;
    for (int attempt = 1;; ++attempt) {
        const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
        if (number < 0) {
            failure = failed(QStringLiteral("no free loop device"), errno);
            return std::nullopt;
        }
        BoundLoop bound{QStringLiteral("/dev/loop%1").arg(number), FileDescriptor()};
        bound.loop = FileDescriptor(::open(QFile::encodeName(bound.device).constData(), access | O_CLOEXEC));
        if (bound.loop.isOpen() && file.isOpen() && ::ioctl(bound.loop.get(), LOOP_SET_FD, file.get()) == 0)
            return bound;
        if (errno != EBUSY || attempt == attempts) {
            failure = bindingFailed(image, bound.device, errno);
            return std::nullopt;
        }
    }
}

// Marks the bound device as cleared on its last close, read-only if asked, and names its
// image; unbinds it when the kernel refuses.
bool describeLoop(const BoundLoop &bound, const QString &image, bool readOnly, QString &failure)
{
    loop_info64 info{};
    info.lo_flags = LO_FLAGS_AUTOCLEAR | (readOnly ? LO_FLAGS_READ_ONLY : 0);
    std::strncpy(reinterpret_cast<char *>(info.lo_file_name), QFile::encodeName(image).constData(), LO_NAME_SIZE - 1);
    if (::ioctl(bound.loop.get(), LOOP_SET_STATUS64, &info) == 0)
        return true;
    failure = bindingFailed(image, bound.device, errno);
    ::ioctl(bound.loop.get(), LOOP_CLR_FD, 0);
    return false;
}

// The file behind loop device `device` ("/dev/loop3"), as the kernel names it; empty for
// a device that is no loop device.
QString loopBackingFile(const QString &device)
{
    if (!device.startsWith(QLatin1String("/dev/loop")))
        return {};
    QFile backing(QStringLiteral("/sys/block/") + device.mid(5) + QStringLiteral("/loop/backing_file"));
    if (!backing.open(QIODevice::ReadOnly))
        return {};
    return QFile::decodeName(backing.readAll().trimmed());
}

} // namespace

std::optional<QString> LoopMounts::unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("attaching disk images needs root here");
    if (::access("/dev/loop-control", R_OK | W_OK) != 0)
        return QStringLiteral("this machine has no loop devices");
    return std::nullopt;
}

DiskImages::Outcome LoopMounts::attach(const QString &image, const QString &mountPoint, bool readOnly)
{
    QDir().mkpath(mountPoint);
    QString failure;
    const auto bound = bindLoop(image, readOnly, failure);
    if (!bound || !describeLoop(*bound, image, readOnly, failure))
        return {std::nullopt, failure};
    const QByteArray source = QFile::encodeName(bound->device);
    const QByteArray target = QFile::encodeName(mountPoint);
    const unsigned long flags = readOnly ? MS_RDONLY : 0;
    int lastError = 0;
    for (const QString &type : blockFileSystems()) {
        if (::mount(source.constData(), target.constData(), type.toLatin1().constData(), flags, nullptr) == 0)
            return {mountPoint, {}};
        lastError = errno;
    }
    // Unmounted, the device clears itself as `bound` closes it.
    return {std::nullopt, failed(QStringLiteral("no file system of this machine mounts ") + image, lastError)};
}

std::optional<DiskImages::Volume> LoopMounts::volumeAt(const QString &mountPoint)
{
    std::optional<DiskImages::Volume> volume;
    for (const MountTable::Entry &entry : Volumes::shared().mounts())
        if (entry.mountPoint == mountPoint)
            volume = DiskImages::Volume{entry.source, loopBackingFile(entry.source)}; // the latest mount there is the one seen
    return volume;
}

std::optional<QString> LoopMounts::detach(const QString &mountPoint)
{
    const QByteArray target = QFile::encodeName(mountPoint);
    // A forced unmount is refused by most file systems; a lazy one always lets the volume
    // go from the path at once, as a card pulled from its reader does.
    if (::umount2(target.constData(), MNT_FORCE) == 0 || ::umount2(target.constData(), MNT_DETACH) == 0)
        return std::nullopt;
    return failed(QStringLiteral("couldn't detach ") + mountPoint, errno);
}
