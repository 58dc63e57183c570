#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// A server a test starts on a free loopback port, stopped when destroyed. Where it can't
// start (a package missing, the machine refusing), isRunning() is false and reason() says
// why, for GTEST_SKIP.
class LoopbackDaemon
{
public:
    LoopbackDaemon() = default;
    ~LoopbackDaemon();
    LoopbackDaemon(const LoopbackDaemon &) = delete;
    LoopbackDaemon &operator=(const LoopbackDaemon &) = delete;

    // Starts `program` and waits until `port` on 127.0.0.1 takes connections, or the
    // program has ended.
    bool start(const QString &program, const QStringList &arguments, int port);
    // The environment the server starts with, instead of the test's.
    void setEnvironment(const QProcessEnvironment &environment) { m_process.setProcessEnvironment(environment); }

    bool isRunning() const { return m_process.state() == QProcess::Running && m_reason.isEmpty(); }
    const QString &reason() const { return m_reason; }
    // Records why the server can't be had; the first reason stays.
    void refuse(const QString &reason);

    // Stops (SIGSTOP) the processes the server started for its connections, so a transfer
    // under way stalls as on a server that hangs, while new connections are still served;
    // with `program`, only those running it, so the rest of a session still answers.
    // Returns how many were stopped. thawSessions(), or the end of this object, resumes them.
    int freezeSessions(const QString &program = {});
    void thawSessions();

    // A loopback port nothing listens on now.
    static int freePort();
    // Runs a setup tool to its end; false, with the reason recorded, when it fails.
    bool runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                 QByteArray *output = nullptr);

private:
    QProcess m_process;
    QString m_reason;
    QList<qint64> m_frozen;
};
