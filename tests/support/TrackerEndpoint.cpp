/*
 * Runs a tracker3 endpoint as a child process and sends it updates through a second, short-lived
 * tracker3 process, both using the same bus name. start() has to succeed before update() can reach
 * the database.
 */
#include "tests/support/TrackerEndpoint.h"

#include "tests/support/ServerLifetime.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

TrackerEndpoint::TrackerEndpoint()
    : service(QStringLiteral("org.korvelo.TestIndex%1").arg(QCoreApplication::applicationPid()))
{
}

TrackerEndpoint::~TrackerEndpoint()
{
    // Waits for the endpoint to end before the members go, since its database folder is deleted
    // with them.
    m_endpoint.terminate();
    m_endpoint.waitForFinished();
}

bool TrackerEndpoint::start()
{
    ServerLifetime::endWithTheTest(m_endpoint);
    m_endpoint.start(QStringLiteral("tracker3"), {"endpoint", "--session", "-b", service, "-o", "nepomuk", "-d", m_database.path()});
    // A started process isn't yet a reachable service, so the bus is asked for the name next.
    if (!m_endpoint.waitForStarted()) {
        m_failure = m_endpoint.errorString();
        return false;
    }
    // A busy machine (a whole suite running at once) can keep a service from its bus
    // name for longer than the usual ten seconds.
    if (!Wait::until([&] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value(); },
                     std::chrono::seconds(60))) {
        m_failure = QStringLiteral("the endpoint never took its bus name");
        return false;
    }
    return true;
}

bool TrackerEndpoint::update(const QString &sparql)
{
    QProcess tool;
    tool.start(QStringLiteral("tracker3"), {"sparql", "-b", service, "-u", "-q", sparql});
    if (!tool.waitForFinished() || tool.exitCode() != 0) {
        m_failure = QString::fromUtf8(tool.readAllStandardError());
        return false;
    }
    return true;
}
