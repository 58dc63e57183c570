/*
 * Sends notices to the notification service and passes its signals on as Qt signals. show()
 * returns at once; the server's id arrives later through the `shown` callback, and that id is what
 * close(), actionInvoked() and closed() work with.
 */
#include "Platform/Desktop/DesktopNotices.h"

#include "Platform/Errors/PlatformLog.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotices &DesktopNotices::shared()
{
    // Made on the first call, which should come after the application object exists, since that
    // becomes its parent.
    static auto *notices = new DesktopNotices(QDBusConnection::sessionBus(), QCoreApplication::instance());
    return *notices;
}

DesktopNotices::DesktopNotices(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    // The slots are found by their text, so their names and argument types must match these
    // strings and the D-Bus signals. The ids may belong to other programs' notices, so receivers
    // should compare them with their own.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void DesktopNotices::show(const Notice &notice, std::function<void(quint32 id)> shown)
{
    // The service expects a flat list of keys and labels in turn: the pair ("open", "Open")
    // becomes two entries.
    QStringList actions;
    for (const auto &[key, label] : notice.actions)
        actions << key << label;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Order and types form the call's signature, hence uint(0), which asks for a new notice
    // instead of replacing one.
    call << QCoreApplication::applicationName() << uint(0) << notice.icon << notice.summary << notice.body << actions
         << QVariantMap() << notice.expireMs;
    // Asynchronous: a server that is slow to answer never holds the window.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, shown = std::move(shown)](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError()) {
            if (!m_toldMissing)
                qCWarning(lcPlatform) << "No desktop notice shown: the notification service answered"
                                      << reply.error().message();
            // Stays set for the life of the object, so later failures are not logged.
            m_toldMissing = true;
            return;
        }
        if (shown)
            shown(reply.value());
    });
}

void DesktopNotices::close(quint32 id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    call << uint(id);
    m_bus.asyncCall(call);
}

void DesktopNotices::onActionInvoked(uint id, const QString &key)
{
    emit actionInvoked(id, key);
}

void DesktopNotices::onClosed(uint id, uint)
{
    emit closed(id);
}
