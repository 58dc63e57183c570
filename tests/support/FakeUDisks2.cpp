/*
 * Starts a private D-Bus daemon, points the system bus address at it and runs the Python service
 * there. The address must be in the environment before the service inherits it and before this
 * process connects to its system bus. An empty m_reason stands for success, and calls() parses the
 * log in the temporary folder.
 */
#include "tests/support/FakeUDisks2.h"

#include "tests/support/ProgramRun.h"
#include "tests/support/ServerLifetime.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonDocument>

FakeUDisks2::FakeUDisks2(Mounts mounts)
{
    ServerLifetime::endWithTheTest(m_bus);
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(int(std::chrono::milliseconds(ProgramRun::startUp).count()))) {
        m_reason = QStringLiteral("dbus-daemon can't start a bus for the test");
        return;
    }
    // The daemon was told to print its address to standard output, so the first line is the
    // address; trimming drops its newline.
    const QByteArray address = m_bus.readLine().trimmed();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    QStringList arguments{QStringLiteral(KORVELO_SOURCE_DIR "/tests/support/fake-udisks2.py"), m_work.path()};
    if (mounts == Mounts::refused)
        arguments.append(QStringLiteral("refuse-mount"));
    m_service.setProcessChannelMode(QProcess::ForwardedChannels);
    ServerLifetime::endWithTheTest(m_service);
    m_service.start(QStringLiteral("/usr/bin/python3"), arguments);
    // The wait also ends when the service exits, so a missing Python module doesn't cost the whole
    // start-up time. That is why the state is checked again afterwards.
    const bool answering = m_service.waitForStarted() && Wait::until([this] {
        const QDBusConnection bus = QDBusConnection::systemBus();
        return m_service.state() != QProcess::Running
               || (bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UDisks2")).value());
    }, ProgramRun::startUp);
    if (!answering || m_service.state() != QProcess::Running)
        m_reason = QStringLiteral("the stand-in UDisks2 didn't start (python3-dbus and python3-gi are needed)");
}

FakeUDisks2::~FakeUDisks2()
{
    // The service stops before the bus it is connected to; one that ignores terminate() is killed
    // after the default wait.
    for (QProcess *process : {&m_service, &m_bus}) {
        process->terminate();
        if (!process->waitForFinished())
            process->kill();
    }
}

QList<QJsonObject> FakeUDisks2::calls() const
{
    QFile log(m_work.filePath(QStringLiteral("calls.log")));
    QList<QJsonObject> calls;
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    // The log holds one JSON object a line; the empty piece after the last newline is skipped.
    for (const QByteArray &line : log.readAll().split('\n'))
        if (!line.isEmpty())
            calls.append(QJsonDocument::fromJson(line).object());
    return calls;
}
