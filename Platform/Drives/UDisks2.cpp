/*
 * Wraps blocking D-Bus requests to UDisks2 and the conversions they need. Methods go out through
 * call, which property also uses for the standard Properties.Get; notThere sorts the errors that
 * come back, while blockObject and pathOf translate between device or file names and the forms
 * UDisks2 uses. No state is kept here: the caller passes the connection each time.
 */
#include "Platform/Drives/UDisks2.h"

#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>

QString UDisks2::blockObject(const QString &device)
{
    QString name;
    for (const QChar c : QFileInfo(device).fileName()) {
        // Plain ASCII ranges, so an accented letter is escaped too. "-" is 0x2d and becomes "_2d".
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            name += c;
        else
            name += QStringLiteral("_%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name;
}

bool UDisks2::notThere(const QDBusError &error)
{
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

QVariant UDisks2::property(const QDBusConnection &bus, const QString &object, const QString &interface, const QString &name)
{
    const QDBusMessage reply = call(bus, object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps its result in a D-Bus variant, which is taken off here so callers see the bare
    // value.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QDBusMessage UDisks2::call(const QDBusConnection &bus, const QString &object, const QString &interface, const QString &method,
                           const QVariantList &arguments, int timeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, object, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, timeoutMs);
}

QString UDisks2::pathOf(const QByteArray &bytes)
{
    // Without a NUL the whole array is the name.
    const qsizetype end = bytes.indexOf('\0');
    return QFile::decodeName(end < 0 ? bytes : bytes.left(end));
}
