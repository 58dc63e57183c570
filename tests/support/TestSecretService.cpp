#include "tests/support/TestSecretService.h"

#include "tests/support/ProgramRun.h"
#include "tests/support/ServerLifetime.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusMetaType>
#include <QMap>

#include <csignal>

TestSecretService::TestSecretService()
{
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ServerLifetime::endWithTheTest(m_daemon);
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

bool TestSecretService::lock(PasswordPrompt prompt)
{
    // The prompter is started by the bus when the keyring first asks, with the bus's
    // environment: without a display it can't show itself and the prompt ends refused.
    QDBusInterface bus(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                       QStringLiteral("org.freedesktop.DBus"));
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QMap<QString, QString> display{
        {QStringLiteral("DISPLAY"), prompt == PasswordPrompt::refused ? QStringLiteral(":65535") : qEnvironmentVariable("DISPLAY")}};
    if (bus.call(QStringLiteral("UpdateActivationEnvironment"), QVariant::fromValue(display)).type() != QDBusMessage::ReplyMessage)
        return false;
    m_promptLeftOpen = m_promptLeftOpen || prompt == PasswordPrompt::leftOpen;
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    const auto collections = qdbus_cast<QList<QDBusObjectPath>>(service.property("Collections"));
    return !collections.isEmpty()
        && service.call(QStringLiteral("Lock"), QVariant::fromValue(collections)).type() == QDBusMessage::ReplyMessage;
}

// A prompt left open keeps its window, and with it the test's output, open past the test;
// one still starting as the bus goes away never ends at all. The prompter the bus started
// is ended with the keyring, once it has its name.
void TestSecretService::endPrompt()
{
    if (!m_promptLeftOpen)
        return;
    m_promptLeftOpen = false;
    const QString prompter = QStringLiteral("org.gnome.keyring.SystemPrompter");
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    Wait::until([&] { return bus->isServiceRegistered(prompter).value(); }, std::chrono::seconds(15));
    const QDBusReply<uint> pid = bus->servicePid(prompter);
    if (pid.isValid() && pid.value() > 0)
        ::kill(pid_t(pid.value()), SIGTERM);
}

TestSecretService::~TestSecretService()
{
    resume();
    endPrompt();
    m_daemon.terminate();
    m_daemon.waitForFinished();
}
