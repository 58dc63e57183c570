/*
 * Attaches, finds and detaches disk images by asking UDisks2 over the system bus. Attaching opens
 * the image, has a loop device set up for it and then mounts that device, retrying while UDisks2
 * doesn't yet offer its file system; a mount that fails takes the loop device down again. Finding
 * a volume searches the properties of the listed objects for the mount point, and the device it
 * yields is what detaching turns back into an object path. No state is kept between the calls.
 */
#include "Platform/Drives/UDisks2Images.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Drives/UDisks2.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QMap>
#include <thread>
#include <QVariantMap>

#include <chrono>

#include <fcntl.h>

using namespace std::chrono_literals;

namespace {

using InterfaceProperties = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;

const QString udisksRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString udisksManager = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString udisksManagerInterface = QStringLiteral("org.freedesktop.UDisks2.Manager");

// UDisks2 shows a new loop device's file system once it has probed it: until then the
// mount is refused as unknown.
constexpr auto udisksProbeWait = 10s;
// At this pace the wait allows about a hundred tries at most.
constexpr auto udisksProbeEvery = 100ms;

QDBusConnection udisksBus()
{
    return QDBusConnection::systemBus();
}

QString udisksFailure(const QString &what, const QDBusMessage &reply)
{
    return what + QStringLiteral(": ") + reply.errorMessage();
}

// Every object UDisks2 lists, with its interfaces and their properties.
ManagedObjects udisksObjects()
{
    qDBusRegisterMetaType<InterfaceProperties>();
    qDBusRegisterMetaType<ManagedObjects>();
    const QDBusMessage reply = UDisks2::call(udisksBus(), udisksRoot, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                             QStringLiteral("GetManagedObjects"), {});
    // A failed listing comes back empty, so volumeAt reports no volume rather than an error.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<ManagedObjects>(reply.arguments().first());
}

bool udisksMountsAt(const QVariantMap &filesystem, const QString &mountPoint)
{
    // MountPoints is a list of byte strings, each decoded by pathOf before comparing. An object
    // without the Filesystem interface arrives as an empty map, so the loop has nothing to visit
    // and the answer is false.
    for (const QByteArray &point : qdbus_cast<QByteArrayList>(filesystem.value(QStringLiteral("MountPoints"))))
        if (UDisks2::pathOf(point) == mountPoint)
            return true;
    return false;
}

QDBusMessage mountWhenProbed(const QString &block)
{
    // The steady clock keeps a change of the system time from stretching or cutting the wait.
    const auto giveUp = std::chrono::steady_clock::now() + udisksProbeWait;
    for (;;) {
        const QDBusMessage reply = UDisks2::call(udisksBus(), block, UDisks2::filesystemInterface, QStringLiteral("Mount"),
                                                 {QVariantMap()}, 120'000);
        // Until the Filesystem interface appears on the object, Mount fails as an unknown object,
        // interface or method. Other errors are real refusals and end the loop at once.
        const bool probing = reply.type() == QDBusMessage::ErrorMessage
                             && (UDisks2::notThere(QDBusError(reply)) || QDBusError(reply).type() == QDBusError::UnknownMethod);
        // The deadline is checked after the call, so Mount is tried at least once and the caller
        // gets the last reply with its error. It limits the retries only: a single call may itself
        // take up to 120 seconds.
        if (!probing || std::chrono::steady_clock::now() >= giveUp)
            return reply;
        std::this_thread::sleep_for(udisksProbeEvery);
    }
}

void deleteLoop(const QString &block)
{
    // The reply is dropped: both callers have their own result to report by then, so a failed
    // deletion goes unreported.
    UDisks2::call(udisksBus(), block, UDisks2::loopInterface, QStringLiteral("Delete"), {QVariantMap()});
}

} // namespace

std::optional<QString> UDisks2Images::unavailable()
{
    if (!udisksBus().isConnected())
        return QStringLiteral("attaching disk images needs root, or UDisks2 on a system bus: there is no system bus here");
    // Reading a property of the Manager is a cheap way to learn whether the service answers; the
    // version itself is not looked at.
    if (!UDisks2::property(udisksBus(), udisksManager, udisksManagerInterface, QStringLiteral("Version")).isValid())
        return QStringLiteral("attaching disk images needs root, or UDisks2 on the system bus: UDisks2 doesn't answer");
    return std::nullopt;
}

DiskImages::Outcome UDisks2Images::attach(const QString &image, bool readOnly)
{
    // Opened here, with this user's rights: UDisks2 only binds the file it is handed.
    const FileDescriptor file(::open(QFile::encodeName(image).constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC));
    if (!file.isOpen())
        return {std::nullopt, QStringLiteral("couldn't open ") + image};
    // The message carries the open descriptor itself, not the path, so UDisks2 needs no right of
    // its own to open the image. QDBusUnixFileDescriptor duplicates the descriptor, and `file`
    // still closes its own on return.
    const QDBusMessage setUp =
        UDisks2::call(udisksBus(), udisksManager, udisksManagerInterface, QStringLiteral("LoopSetup"),
                      {QVariant::fromValue(QDBusUnixFileDescriptor(file.get())),
                       QVariantMap{{QStringLiteral("read-only"), readOnly}}});
    if (setUp.type() != QDBusMessage::ReplyMessage || setUp.arguments().isEmpty())
        return {std::nullopt, udisksFailure(QStringLiteral("UDisks2 couldn't set up a loop device for ") + image, setUp)};
    const QString block = qdbus_cast<QDBusObjectPath>(setUp.arguments().first()).path();
    const QDBusMessage mounted = mountWhenProbed(block);
    if (mounted.type() != QDBusMessage::ReplyMessage || mounted.arguments().isEmpty()) {
        // Without this a failed mount would leave the image bound to a loop device that the caller
        // has no name for.
        deleteLoop(block);
        return {std::nullopt, udisksFailure(QStringLiteral("UDisks2 couldn't mount ") + image, mounted)};
    }
    // Mount replies with the folder UDisks2 chose, which becomes the outcome's mount point.
    return {mounted.arguments().first().toString(), {}};
}

std::optional<DiskImages::Volume> UDisks2Images::volumeAt(const QString &mountPoint)
{
    const ManagedObjects objects = udisksObjects();
    for (const InterfaceProperties &interfaces : objects) {
        if (!udisksMountsAt(interfaces.value(UDisks2::filesystemInterface), mountPoint))
            continue;
        const auto device = qdbus_cast<QByteArray>(interfaces.value(UDisks2::blockInterface).value(QStringLiteral("Device")));
        // A device that is no loop device lacks this interface; the lookup then gives empty bytes
        // and the volume an empty backing file.
        const auto backing = qdbus_cast<QByteArray>(interfaces.value(UDisks2::loopInterface).value(QStringLiteral("BackingFile")));
        return DiskImages::Volume{UDisks2::pathOf(device), UDisks2::pathOf(backing)};
    }
    return std::nullopt;
}

std::optional<QString> UDisks2Images::detach(const DiskImages::Volume &volume)
{
    // "/dev/loop0" becomes ".../block_devices/loop0", the object that carries both the Filesystem
    // and the Loop interface.
    const QString block = UDisks2::blockObject(volume.device);
    const QDBusMessage unmounted = UDisks2::call(udisksBus(), block, UDisks2::filesystemInterface, QStringLiteral("Unmount"),
                                                 {QVariantMap{{QStringLiteral("force"), true}}}, 120'000);
    // When the unmount is refused the loop device is left alone, since the file system on it is
    // still in use.
    if (unmounted.type() == QDBusMessage::ErrorMessage)
        return udisksFailure(QStringLiteral("UDisks2 couldn't detach ") + volume.device, unmounted);
    deleteLoop(block);
    return std::nullopt;
}
