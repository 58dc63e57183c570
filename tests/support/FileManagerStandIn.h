#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

// A file manager's org.freedesktop.FileManager1 on the test's own session bus, answered
// from a thread of its own, so the program's blocking ShowItems call crosses the bus as it
// does to a real file manager. Registered while it lives.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    FileManagerStandIn();
    ~FileManagerStandIn() override;

    // Whether the service took its name on the bus.
    bool isRegistered() const { return m_registered; }
    // The URIs of the last ShowItems call.
    QStringList shown() const;
    // The paths of the last ShowItems call.
    QStringList shownPaths() const;
    // How many ShowItems calls came.
    int calls() const;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId);

private:
    QThread m_thread;
    QDBusConnection m_bus;
    bool m_registered = false;
    mutable QMutex m_mutex;
    QStringList m_shown;
    int m_calls = 0;
};
