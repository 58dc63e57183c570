#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

// Whether process `id` still runs: an ended one is gone or a zombie waiting to be reaped.
bool runs(qint64 id)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(id));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = status.readAll();
    const qsizetype state = fields.lastIndexOf(')') + 2;
    return state < fields.size() && fields.at(state) != 'Z' && fields.at(state) != 'X';
}

} // namespace

// A server a test started ends when the test's process is killed, as a sanitizer's report or
// ctest's timeout ends it: left behind, it would hold ctest's output open.
TEST(ServerLifetime, AServerEndsWhenTheTestsProcessIsKilled)
{
    QProcess test;
    test.start(QStringLiteral(SERVER_STARTER_RUNNER));
    ASSERT_TRUE(test.waitForStarted());
    ASSERT_TRUE(test.waitForReadyRead(60'000));
    const qint64 server = test.readLine().trimmed().toLongLong();
    ASSERT_GT(server, 0);
    ASSERT_TRUE(runs(server));
    test.kill();
    ASSERT_TRUE(test.waitForFinished(60'000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (runs(server) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool stillRuns = runs(server);
    if (stillRuns)
        ::kill(pid_t(server), SIGKILL);
    EXPECT_FALSE(stillRuns) << "the server outlived the test's process";
}

// Terminating a program that has already ended signals nobody: its process id is then 0,
// which stands for the caller's whole process group, the test run with it.
TEST(ServerLifetime, TerminatingAProgramThatHasEndedLeavesTheTestRunning)
{
    QProcess test;
    test.start(QStringLiteral(ENDED_PROGRAM_RUNNER));
    ASSERT_TRUE(test.waitForFinished(120'000));
    EXPECT_EQ(test.exitStatus(), QProcess::NormalExit) << "the test's process group was signalled";
    EXPECT_EQ(test.exitCode(), 0);
}
