/*
 * Runs a server process for a test and can stall its connections. start() launches the program and
 * polls the port until it accepts; failures there and in runTool() go through refuse(), and a
 * recorded reason makes isRunning() false even while the process lives. freezeSessions() finds the
 * server's descendants through /proc and lists those it stopped in m_frozen, from which
 * thawSessions() resumes them.
 */
#include "tests/support/LoopbackDaemon.h"

#include "tests/support/ProgramRun.h"
#include "tests/support/ServerLifetime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>

#include <signal.h>

LoopbackDaemon::~LoopbackDaemon()
{
    // Resumed first, because a stopped process does not act on SIGTERM until it is continued.
    thawSessions();
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}

namespace {

// The parent of a process, from the fourth field of /proc/<pid>/stat (after the command
// name in parentheses, which may itself hold blanks).
qint64 loopbackParentOf(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The last parenthesis ends the command name even if the name holds one itself. From "42 (a b)
    // S 7 42" this leaves "S 7 42", so fields[1] is the parent, 7.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

} // namespace

int LoopbackDaemon::freezeSessions(const QString &program)
{
    QList<qint64> family{m_process.processId()};
    // Parents are listed before their children only by chance, so look again until no
    // new descendant turns up.
    for (qsizetype known = 0; known != family.size();) {
        known = family.size();
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            // Names that are not numbers, such as self, convert to 0 and are skipped.
            const qint64 pid = entry.toLongLong();
            if (pid > 0 && !family.contains(pid) && family.contains(loopbackParentOf(entry)))
                family.append(pid);
        }
    }
    // mid(1) leaves out the server itself, which has to go on accepting connections.
    for (qint64 session : family.mid(1)) {
        const bool running = program.isEmpty() || QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(session)) == program;
        if (running && kill(pid_t(session), SIGSTOP) == 0)
            m_frozen.append(session);
    }
    // Counts the whole list, including sessions an earlier call stopped that were not resumed yet.
    return int(m_frozen.size());
}

void LoopbackDaemon::thawSessions()
{
    for (qint64 session : std::as_const(m_frozen))
        kill(pid_t(session), SIGCONT);
    m_frozen.clear();
}

void LoopbackDaemon::refuse(const QString &reason)
{
    if (m_reason.isEmpty())
        m_reason = reason;
}

int LoopbackDaemon::freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose; the probe stops listening on return, which frees the port for
    // the server.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool LoopbackDaemon::runTool(const QString &program, const QStringList &arguments, const QByteArray &input,
                             QByteArray *output)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.write(input);
    // Gives the tool an end of input, without which one that reads until then would not finish.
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
    ServerLifetime::endWithTheTest(m_process);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted()) {
        refuse(program + QStringLiteral(" did not start: ") + m_process.errorString());
        return false;
    }
    // The server says nothing when it is ready; its port taking a connection is the sign.
    const auto deadline = std::chrono::steady_clock::now() + ProgramRun::startUp;
    while (std::chrono::steady_clock::now() < deadline) {
        // Serves as the pause between attempts and notices a server that exits early, so the loop
        // need not run to its deadline.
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
