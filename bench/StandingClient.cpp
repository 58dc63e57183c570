/*
 * Runs the bare window as a child process: the constructor blocks until the child reports its
 * connection, and the destructor ends it.
 */
#include "bench/StandingClient.h"

StandingClient::StandingClient()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The benchmark process may have asked for the offscreen platform for itself.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process.setProcessEnvironment(environment);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QStringLiteral(BARE_WINDOW_BINARY), {QStringLiteral("--stay-connected")});
    // The 10 seconds limit each wait for output, not the whole loop; a failed start, an exit or
    // silence leaves m_connected false.
    while (m_process.waitForReadyRead(10'000)) {
        if (m_process.readAll().contains("connected")) {
            m_connected = true;
            return;
        }
    }
}

StandingClient::~StandingClient()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // terminate() only asks, so a client still running after 10 seconds is killed.
    if (!m_process.waitForFinished(10'000)) {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }
}
