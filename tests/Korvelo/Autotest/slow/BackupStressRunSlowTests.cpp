#include "tests/support/SelfTestRun.h"
#include "tests/support/BackupTestMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

// "--backupstresstest" on the real program, on a drive of its own: 3,000 verified copies,
// how long they took and the longest the program went without answering.
TEST(BackupStressRun, CopiesEveryFileAndSaysHowLongTheAppWentWithoutAnswering)
{
    QTemporaryDir place;
    const std::optional<BackupTestMount> drive = BackupTestMount::mount(place.filePath(QStringLiteral("drive")), QStringLiteral("300m"));
    if (!drive)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    ProgramRun run{QStringLiteral(KORVELO_BINARY)};

    const SelfTestRun answer =
        SelfTestRun::launch(run, {QStringLiteral("--backupstresstest"), drive->path()}, std::chrono::minutes(10));

    EXPECT_EQ(answer.matching(QStringLiteral(R"(3000 backups in \d+\.\d s; longest the app went without answering: \d+ ms)"))
                  .size(),
              1)
        << answer.all();
    EXPECT_EQ(answer.status, 0) << answer.all();
    const QDir dir(drive->path());
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("dst"))).entryList(QDir::Files).size(), 3000);
    // Files 0 and 255 are alike, and 254 is the last of the first run of values: each
    // reached its own target whole.
    for (int i : {0, 254, 255, 2999}) {
        QFile copy(dir.filePath(QStringLiteral("dst/f%1.NEF").arg(i)));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << i;
        EXPECT_EQ(copy.readAll(), QByteArray(20'000, char(i % 255))) << i;
    }
    // The journal is this run's own, and strikes every job it took.
    QFile journal(dir.filePath(QStringLiteral("pending.txt")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = journal.readAll().split('\n');
    EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(), [](const QByteArray &l) { return l.startsWith("+\t"); }), 3000);
    EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(), [](const QByteArray &l) { return l.startsWith("-\t"); }), 3000);
}
