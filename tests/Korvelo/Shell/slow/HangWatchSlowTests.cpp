#include "Korvelo/Shell/SelfTests/HangWatch.h"

#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Holds the main thread as a stalled culling step would; returns how long the hold took
// by the main thread's own clock. On a busy machine, or while the sampler has the process
// stopped, that is longer than asked, and the logged stall must follow it.
[[gnu::noinline]] int holdMainThread(std::chrono::milliseconds length)
{
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(length);
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// A stall runs from the last beat before the hold to the first after it: at least the
// hold, and at most a beat and a little scheduling more.
constexpr int beyondTheHold = HangWatch::heartbeat.count() + 200;

QStringList logLines(const QString &log)
{
    return QString::fromUtf8(TestFiles::contents(log)).split(u'\n', Qt::SkipEmptyParts);
}

// The length of a stall line, or none for other lines.
std::optional<int> stallLength(const QString &line)
{
    static const QRegularExpression stall(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}  stalled (\d+) ms$)"));
    const QRegularExpressionMatch match = stall.match(line);
    return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
}

} // namespace

// A 0.3 s block is one stall of about 300 ms and no sampling; a 4 s block is sampled once,
// into a file holding the main thread's stack, and logged at about 4000 ms.
TEST(HangWatchSlow, LogsShortAndLongStallsAndSamplesTheLongOnce)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("hang.txt"));
    HangWatch watch(log);
    watch.start();

    const int shortHold = holdMainThread(300ms);
    ASSERT_TRUE(Wait::until([&] { return logLines(log).size() == 2; }));
    const int longHold = holdMainThread(4000ms);
    ASSERT_TRUE(Wait::until([&] { return logLines(log).size() == 4; }));

    const QStringList lines = logLines(log);
    const std::optional<int> shortStall = stallLength(lines[1]);
    ASSERT_TRUE(shortStall) << lines[1].toStdString();
    EXPECT_GE(*shortStall, shortHold);
    EXPECT_LT(*shortStall, shortHold + beyondTheHold);
    const QStringList samples = QDir(folder.path()).entryList({QStringLiteral("hang-sample-*.txt")});
    ASSERT_EQ(samples.size(), 1);
    EXPECT_EQ(lines[2], QStringLiteral("  (sampling the stall into %1)").arg(samples.first()));
    const std::optional<int> longStall = stallLength(lines[3]);
    ASSERT_TRUE(longStall) << lines[3].toStdString();
    EXPECT_GE(*longStall, longHold);
    EXPECT_LT(*longStall, longHold + beyondTheHold);

    // The main thread's light-weight process id is the process id.
    const QByteArray mainThread = QStringLiteral("(LWP %1)").arg(::getpid()).toUtf8();
    const QString sample = folder.filePath(samples.first());
    EXPECT_TRUE(Wait::until([&] { return TestFiles::contents(sample).contains(mainThread); }, 60s))
        << TestFiles::contents(sample).toStdString();
}
