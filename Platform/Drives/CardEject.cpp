/*
 * Unmounts the volume at a mount point and then tries to power its drive off. The mount table
 * turns the mount point into a device, which is handed to UDisks2; when that gives no verdict, a
 * direct umount2 decides. A refusal from UDisks2 is final and becomes the result.
 */
#include "Platform/Drives/CardEject.h"

#include "Platform/Drives/MountTable.h"
#include "Platform/Errors/PlatformLog.h"
#include "Platform/Errors/SystemError.h"
#include "Platform/Drives/UDisks2.h"
#include "Platform/Drives/Volumes.h"

#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <cerrno>
#include <sys/mount.h>

namespace CardEject {

namespace {

// UDisks2 answered: the unmount was refused, or done.
struct Answer
{
    // False sends eject() on to umount2; true makes `refusal`, or its absence, the final result.
    bool reached = false;
    std::optional<QString> refusal;
};

// Powering off is a courtesy to the reader: the card is already safe once unmounted.
void powerOff(const QDBusConnection &bus, const QString &block)
{
    const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
    // D-Bus has no null object path, so "/" stands for a block device without a drive.
    const QString drive = UDisks2::property(bus, block, UDisks2::blockInterface, QStringLiteral("Drive")).value<QDBusObjectPath>().path();
    if (drive.isEmpty() || drive == QLatin1String("/"))
        return;
    if (!UDisks2::property(bus, drive, driveInterface, QStringLiteral("CanPowerOff")).toBool())
        return;
    const QDBusMessage reply = UDisks2::call(bus, drive, driveInterface, QStringLiteral("PowerOff"), {QVariantMap()});
    if (reply.type() == QDBusMessage::ErrorMessage)
        qCInfo(lcPlatform) << "The card's drive stays powered:" << reply.errorMessage();
}

Answer unmountThroughUDisks(const QString &device)
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    // The empty source of a mount point that matched no entry ends here too.
    if (!bus.isConnected() || !device.startsWith(QLatin1String("/dev/")))
        return {};
    const QString block = UDisks2::blockObject(device);
    const QDBusMessage reply =
        UDisks2::call(bus, block, UDisks2::filesystemInterface, QStringLiteral("Unmount"), {QVariantMap()}, 120'000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        if (UDisks2::notThere(error))
            return {};
        return {true, error.message()};
    }
    powerOff(bus, block);
    return {true, std::nullopt};
}

QString deviceOf(const QString &mountPoint)
{
    // Mount points are compared as text, so links and ".." in the given path are resolved first; a
    // path that doesn't exist becomes empty.
    const QString canonical = QFileInfo(mountPoint).canonicalFilePath();
    QString source;
    for (const MountTable::Entry &entry : Volumes::shared().mounts())
        if (entry.mountPoint == canonical)
            source = entry.source; // the latest mount there is the one seen
    return source;
}

} // namespace

std::optional<QString> eject(const QString &mountPoint)
{
    const Answer answer = unmountThroughUDisks(deviceOf(mountPoint));
    if (answer.reached)
        return answer.refusal;
    // Without flags a busy file system is refused with EBUSY, not detached while its files are
    // open.
    if (::umount2(QFile::encodeName(mountPoint).constData(), 0) == 0)
        return std::nullopt;
    return SystemError::describe(errno);
}

} // namespace CardEject
