/*
 * Unmounts a card, asking UDisks2 over the system bus first and calling umount2() itself only when
 * that service could not be asked. eject() finds the device behind the mount point, turns it into
 * a UDisks2 object path and sends Unmount. A refusal from UDisks2 is final and goes back to the
 * caller as text; it does not lead to a second try with umount2(). After a successful unmount the
 * drive is powered off where it supports that, and a failure there does not change the result.
 */
#include "Platform/CardEject.h"

#include "Platform/MountTable.h"
#include "Platform/PlatformLog.h"
#include "Platform/SystemError.h"
#include "Platform/Volumes.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <cerrno>
#include <sys/mount.h>

namespace CardEject {

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");

// UDisks2 answered: the unmount was refused, or done.
struct Answer
{
    bool reached = false;
    // Means something only when reached is true: empty for a finished unmount, otherwise the error
    // text from UDisks2.
    std::optional<QString> refusal;
};

// Errors that say UDisks2 is not there to ask, rather than that it refused.
bool notThere(const QDBusError &error)
{
    // Whatever falls to the default, such as a denied permission or a missing reply, counts as a
    // refusal and so keeps eject() from trying umount2().
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
        return true;
    default:
        return false;
    }
}

// A failed call gives an invalid QVariant, which powerOff() reads as an empty path or as false, so
// it stops there.
QVariant property(const QDBusConnection &bus, const QString &object, const QString &interface, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// Powering off is a courtesy to the reader: the card is already safe once unmounted.
void powerOff(const QDBusConnection &bus, const QString &block)
{
    const QString drive =
        property(bus, block, QStringLiteral("org.freedesktop.UDisks2.Block"), QStringLiteral("Drive"))
            .value<QDBusObjectPath>()
            .path();
    // UDisks2 gives "/" as the Drive of a block device that has none.
    if (drive.isEmpty() || drive == QLatin1String("/"))
        return;
    if (!property(bus, drive, QStringLiteral("org.freedesktop.UDisks2.Drive"), QStringLiteral("CanPowerOff")).toBool())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, drive, QStringLiteral("org.freedesktop.UDisks2.Drive"), QStringLiteral("PowerOff"));
    call << QVariantMap();
    const QDBusMessage reply = bus.call(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qCInfo(lcPlatform) << "The card's drive stays powered:" << reply.errorMessage();
}

Answer unmountThroughUDisks(const QString &device)
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    // An empty device, as deviceOf() returns for an unknown mount point, also ends here and leaves
    // the work to umount2().
    if (!bus.isConnected() || !device.startsWith(QLatin1String("/dev/")))
        return {};
    const QString block = blockObject(device);
    QDBusMessage call = QDBusMessage::createMethodCall(service, block, QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                                                       QStringLiteral("Unmount"));
    call << QVariantMap();
    // Unmounting writes out cached data, which can take long on a slow card, hence two minutes
    // instead of the shorter default timeout.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 120'000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        if (notThere(error))
            return {};
        return {true, error.message()};
    }
    powerOff(bus, block);
    return {true, std::nullopt};
}

QString deviceOf(const QString &mountPoint)
{
    // The mount table is compared with the path after symbolic links are resolved. A path that
    // doesn't exist becomes empty here.
    const QString canonical = QFileInfo(mountPoint).canonicalFilePath();
    QString source;
    for (const MountTable::Entry &entry : Volumes::shared().mounts())
        if (entry.mountPoint == canonical)
            source = entry.source; // the latest mount there is the one seen
    return source;
}

} // namespace

// Object paths allow few characters, so UDisks2 writes others as an underscore and two hex digits:
// "/dev/mmcblk0p1" ends in "mmcblk0p1", "/dev/dm-0" in "dm_2d0".
QString blockObject(const QString &device)
{
    QString name;
    for (const QChar c : QFileInfo(device).fileName()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            name += c;
        else
            name += QStringLiteral("_%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name;
}

std::optional<QString> eject(const QString &mountPoint)
{
    const Answer answer = unmountThroughUDisks(deviceOf(mountPoint));
    if (answer.reached)
        return answer.refusal;
    if (::umount2(QFile::encodeName(mountPoint).constData(), 0) == 0)
        return std::nullopt;
    return SystemError::describe(errno);
}

} // namespace CardEject
