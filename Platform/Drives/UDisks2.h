#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The few calls of UDisks2, the desktop's disk service on the system bus, that the program
// makes: its objects' names, their properties and their methods. Shared by the card eject
// and the disk images of the rehearsals, so both speak to it alike.
//
// Blocking calls: off the main thread. Any thread.
namespace UDisks2 {

inline const QString service = QStringLiteral("org.freedesktop.UDisks2");
inline const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
inline const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
inline const QString loopInterface = QStringLiteral("org.freedesktop.UDisks2.Loop");

// UDisks2's object of a block device: "/dev/sdb1" gives
// "/org/freedesktop/UDisks2/block_devices/sdb1"; characters other than letters and digits
// are written "_" and two hex digits, as UDisks2 names them ("dm-0" → "dm_2d0").
QString blockObject(const QString &device);

// Errors that say UDisks2 is not there to ask, rather than that it refused.
bool notThere(const QDBusError &error);

// A property of one of its objects; invalid when it can't be read.
QVariant property(const QDBusConnection &bus, const QString &object, const QString &interface, const QString &name);

// Calls `method` of `interface` on `object` with `arguments` and waits up to `timeoutMs`
// for the reply (an error message when refused or unanswered).
QDBusMessage call(const QDBusConnection &bus, const QString &object, const QString &interface, const QString &method,
                  const QVariantList &arguments, int timeoutMs = -1);

// The text a byte-string property holds (a mount point, a backing file): its bytes up to
// the terminating NUL, as a file name.
QString pathOf(const QByteArray &bytes);

} // namespace UDisks2
