#include "Korvelo/Shell/SelfTests/HangWatch.h"

#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <thread>

namespace {

QStringList lines(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

} // namespace

// The header replaces whatever was there; notes follow with their local time.
TEST(HangWatch, StartsAFreshLogAndAppendsNotes)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("hang.txt"));
    TestFiles::put(log, "an earlier run\n");
    HangWatch watch(log);
    watch.note(QStringLiteral("preview opened"));
    const QStringList written = lines(log);
    ASSERT_EQ(written.size(), 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Korvelo hang log, started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000$)"))
                    .match(written[0]).hasMatch()) << written[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}  -- preview opened$)")).match(written[1]).hasMatch())
        << written[1].toStdString();
    EXPECT_EQ(written[2], QString());
}

// Lines from several threads at once land whole, none lost.
TEST(HangWatch, NotesFromManyThreadsLandWhole)
{
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("hang.txt"));
    HangWatch watch(log);
    const QString text = QString(200, u'x');
    std::vector<std::thread> writers;
    for (int thread = 0; thread < 4; ++thread)
        writers.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                watch.note(text);
        });
    for (std::thread &writer : writers)
        writer.join();
    const QStringList written = lines(log);
    ASSERT_EQ(written.size(), 1 + 400 + 1);
    for (qsizetype i = 1; i <= 400; ++i)
        ASSERT_TRUE(written[i].endsWith(QStringLiteral("  -- ") + text)) << i;
}

// A log that can't be made leaves no file and no failure; a log taken away later is not
// made again.
TEST(HangWatch, AnUnwritableLogIsDroppedQuietly)
{
    QTemporaryDir folder;
    const QString nowhere = folder.filePath(QStringLiteral("missing/hang.txt"));
    HangWatch unwritable(nowhere);
    unwritable.start();
    unwritable.note(QStringLiteral("dropped"));
    EXPECT_FALSE(QFile::exists(nowhere));

    const QString log = folder.filePath(QStringLiteral("hang.txt"));
    HangWatch removed(log);
    ASSERT_TRUE(QFile::remove(log));
    removed.note(QStringLiteral("dropped"));
    EXPECT_FALSE(QFile::exists(log));
}

// The sample file sits beside the log, named after it and the time of sampling.
TEST(HangWatch, NamesTheSampleFileAfterTheLog)
{
    HangWatch watch(QStringLiteral("/nonexistent/logs/hang.txt"));
    EXPECT_EQ(watch.sampleFile(QTime(9, 5, 7)), QStringLiteral("/nonexistent/logs/hang-sample-090507.txt"));
}

// The gap meter reads the heartbeat: a main thread held busy shows as at least that long,
// and a restart forgets what came before it.
TEST(HangWatch, TheGapMeterHoldsTheLongestTimeBetweenBeats)
{
    QTemporaryDir folder;
    HangWatch watch(folder.filePath(QStringLiteral("hang.txt")));
    watch.start();
    watch.restartGapMeter();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Wait::until([&] { return watch.longestGap() >= std::chrono::milliseconds(300); }));
    watch.restartGapMeter();
    EXPECT_LT(watch.longestGap(), std::chrono::milliseconds(300));
}

// A reading of its own gets every heartbeat of the main thread, in order.
TEST(HangWatch, HandsEachHeartbeatToItsObserver)
{
    QTemporaryDir folder;
    HangWatch watch(folder.filePath(QStringLiteral("hang.txt")));
    QList<StallTracker::Clock::time_point> beats;
    watch.onBeat([&beats](StallTracker::Clock::time_point beat) { beats.append(beat); });
    watch.start();
    EXPECT_TRUE(Wait::until([&beats] { return beats.size() >= 3; }));
    EXPECT_TRUE(std::is_sorted(beats.cbegin(), beats.cend()));
}
