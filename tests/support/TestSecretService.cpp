#include "tests/support/TestSecretService.h"

#include "tests/support/ProgramRun.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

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

TestSecretService::~TestSecretService()
{
    m_daemon.terminate();
    m_daemon.waitForFinished();
}
