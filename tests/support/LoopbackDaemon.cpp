#include "tests/support/LoopbackDaemon.h"

#include "tests/support/ProgramRun.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>

LoopbackDaemon::~LoopbackDaemon()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}

void LoopbackDaemon::refuse(const QString &reason)
{
    if (m_reason.isEmpty())
        m_reason = reason;
}

int LoopbackDaemon::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool LoopbackDaemon::runTool(const QString &program, const QStringList &arguments, const QByteArray &input,
                             QByteArray *output)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0) {
        if (output)
            *output = tool.readAllStandardOutput();
        return true;
    }
    refuse(QStringLiteral("%1 failed: %2 %3")
               .arg(program, tool.errorString(), QString::fromLocal8Bit(tool.readAllStandardError()).trimmed()));
    return false;
}

bool LoopbackDaemon::start(const QString &program, const QStringList &arguments, int port)
{
    if (!QFileInfo(program).isExecutable()) {
        refuse(program + QStringLiteral(" is not installed (scripts/install-deps.sh adds it)"));
        return false;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted()) {
        refuse(program + QStringLiteral(" did not start: ") + m_process.errorString());
        return false;
    }
    // The server says nothing when it is ready; its port taking a connection is the sign.
    const auto deadline = std::chrono::steady_clock::now() + ProgramRun::startUp;
    while (std::chrono::steady_clock::now() < deadline) {
        if (m_process.waitForFinished(50)) {
            refuse(QStringLiteral("%1 ended at once (status %2)").arg(program).arg(m_process.exitCode()));
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(1000))
            return true;
    }
    refuse(program + QStringLiteral(" never took a connection"));
    return false;
}
