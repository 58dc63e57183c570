#include "tests/support/TestSecretService.h"

#include "tests/support/ProgramRun.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <csignal>

TestSecretService::TestSecretService()
{
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_daemon.waitForStarted())
        return;
    m_daemon.write("test password");
    m_daemon.closeWriteChannel();
    m_running = Wait::until([] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
    }, ProgramRun::startUp);
}

// Only to the daemon: a process id of 0 (none started) would signal the whole group.
void TestSecretService::signalDaemon(int signal)
{
    if (m_daemon.processId() > 0)
        ::kill(pid_t(m_daemon.processId()), signal);
}

void TestSecretService::stall()
{
    signalDaemon(SIGSTOP);
}

void TestSecretService::resume()
{
    signalDaemon(SIGCONT);
}

TestSecretService::~TestSecretService()
{
    resume();
    m_daemon.terminate();
    m_daemon.waitForFinished();
}
