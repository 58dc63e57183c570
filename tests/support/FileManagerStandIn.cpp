/*
 * Answers the FileManager1 D-Bus interface on a thread of its own, so a caller blocking the test's
 * thread can still be served. ShowItems() stores what it was given under m_mutex, and the getters
 * read it under the same lock.
 */
#include "tests/support/FileManagerStandIn.h"

#include <QMutexLocker>
#include <QUrl>

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString path = QStringLiteral("/org/freedesktop/FileManager1");

} // namespace

FileManagerStandIn::FileManagerStandIn()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager-stand-in")))
{
    m_thread.start();
    moveToThread(&m_thread);
    // The object is registered before the name, so whoever sees the name finds the object there.
    m_registered = m_bus.isConnected() && m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots)
                   && m_bus.registerService(service);
}

FileManagerStandIn::~FileManagerStandIn()
{
    m_bus.unregisterService(service);
    m_bus.unregisterObject(path);
    QDBusConnection::disconnectFromBus(m_bus.name());
    // The thread must have ended before m_thread is destroyed, as Qt aborts on destroying a
    // running QThread.
    m_thread.quit();
    m_thread.wait();
}

QStringList FileManagerStandIn::shown() const
{
    QMutexLocker lock(&m_mutex);
    return m_shown;
}

QStringList FileManagerStandIn::shownPaths() const
{
    QStringList paths;
    for (const QString &uri : shown())
        paths.append(QUrl(uri).toLocalFile());
    return paths;
}

int FileManagerStandIn::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void FileManagerStandIn::ShowItems(const QStringList &uris, const QString &startupId)
{
    Q_UNUSED(startupId);
    QMutexLocker lock(&m_mutex);
    // Replaces the earlier list, so shown() gives the latest call while m_calls counts them all.
    m_shown = uris;
    ++m_calls;
}
