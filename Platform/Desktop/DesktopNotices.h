#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

// Notices on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus): the server places, stacks and
// draws them; buttons come back as action keys. Without a server nothing is shown and the
// log says so once.
//
// Thread: main thread only; the signals are emitted there.
class DesktopNotices : public QObject
{
    Q_OBJECT

public:
    struct Notice
    {
        QString summary;
        QString body;
        // Buttons: the key handed back and the label shown, in order.
        QList<std::pair<QString, QString>> actions;
        QString icon;
        // Milliseconds; 0 keeps the notice until the user dismisses it.
        int expireMs = 0;
    };

    // The session bus's service.
    static DesktopNotices &shared();
    explicit DesktopNotices(const QDBusConnection &bus, QObject *parent = nullptr);

    // Sends the notice without waiting; `shown` is called with the server's id for it once
    // the server has taken it, never when no server took it.
    void show(const Notice &notice, std::function<void(quint32 id)> shown);
    void close(quint32 id);

signals:
    void actionInvoked(quint32 id, const QString &key);
    // The server took the notice away: expired, dismissed or closed.
    void closed(quint32 id);

private slots:
    void onActionInvoked(uint id, const QString &key);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    bool m_toldMissing = false;
};
