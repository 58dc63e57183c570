/*
 * Exercises the log of camera times and the jobs that write a raw photo's date or put it back. The
 * first test hands text straight to the log's parser; the other two change copies of sample files
 * on disk and compare their bytes. State passes between steps through the log: a write adds a
 * line, and the next job is built from what the log then holds. A put-back job can therefore be
 * made only after a write and before the put-back that cancels it.
 */
#include "KorveloCore/PhotoTools/RawTimes.h"

#include "KorveloCore/PhotoTools/RawDates.h"
#include "KorveloCore/PhotoTools/RawTimesLog.h"
#include "KorveloCore/Projects/Project.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using TestFiles::contents;

namespace {

// Fixed and in UTC, so that the last field of a logged line can be compared as text:
// 2024-05-01T10:00:00Z.
const QDateTime started(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());

RawTimes::Job jobFor(const QString &photo, const QString &date, const QString &fraction)
{
    RawTimes::Job job{photo, RawTimes::places(photo), date, fraction, std::nullopt};
    // Without a line for this path, value() gives a default entry, whose empty camera time leaves
    // the job's unset.
    const auto entry = RawTimesLog::read(job.places.log).value(job.places.relative);
    if (!entry.cameraTime.isEmpty())
        job.cameraTime = entry.cameraTime;
    return job;
}

// A put-back job from the photo's log entry, as the command makes it; none without one.
std::optional<RawTimes::Job> putBackJob(const QString &photo)
{
    const RawTimes::Places places = RawTimes::places(photo);
    const auto entries = RawTimesLog::read(places.log);
    const auto entry = entries.constFind(places.relative);
    if (entry == entries.cend())
        return std::nullopt;
    // A logged time is the date and its fraction joined by a dot: "2018:02:21 12:10:44.50" gives
    // "2018:02:21 12:10:44" and "50". A time without a dot would leave no parts[1] to read.
    const QStringList parts = entry->cameraTime.split(QLatin1Char('.'));
    return RawTimes::Job{photo, places, parts[0], parts[1], std::nullopt};
}

QStringList perform(RawTimes::Run::Mode mode, const RawTimes::Job &job)
{
    RawTimes::Run run(mode, started);
    run.perform(job);
    return run.failures();
}

} // namespace

// The log keeps each path's camera's own time until it is put back, whatever came between.
TEST(RawTimesLog, entriesFollowTheLinesInOrder)
{
    // Lines made by the log's own functions check that what is logged reads back; the rows with
    // literal text pin the format itself.
    const auto written = [](const char *path, const char *camera, const char *time) {
        return RawTimesLog::writtenLine(QString::fromUtf8(path), QString::fromLatin1(camera), QString::fromLatin1(time), started);
    };
    const auto putBack = [](const char *path, const char *camera, const char *held) {
        return RawTimesLog::putBackLine(QString::fromUtf8(path), QString::fromLatin1(camera), QString::fromLatin1(held), started);
    };
    using Entries = QHash<QString, RawTimesLog::Entry>;
    // Written twice, a path keeps the camera time of its first line, 09:58:12.52, and takes the
    // new time of its last, 10:05:00.00. A line marked as put back in its fifth field leaves no
    // entry. The backslash in the three-field line stands for itself. Bytes that aren't UTF-8
    // empty the whole result, the good line before them included.
    const struct
    {
        const char *name;
        QByteArray text;
        Entries entries;
    } cases[] = {
        {"written", RawTimesLog::header() + written("a/IMG_1.CR3", "2024:05:01 09:58:12.52", "2024:05:01 10:00:00.00"),
         Entries{{"a/IMG_1.CR3", {"2024:05:01 09:58:12.52", "2024:05:01 10:00:00.00"}}}},
        {"written twice", written("IMG_1.CR3", "2024:05:01 09:58:12.52", "2024:05:01 10:00:00.00") + written("IMG_1.CR3", "2024:05:01 10:00:00.00", "2024:05:01 10:05:00.00"),
         Entries{{"IMG_1.CR3", {"2024:05:01 09:58:12.52", "2024:05:01 10:05:00.00"}}}},
        {"put back", written("IMG_1.CR3", "2024:05:01 09:58:12.52", "2024:05:01 10:00:00.00") + putBack("IMG_1.CR3", "2024:05:01 09:58:12.52", "2024:05:01 10:00:00.00"), Entries{}},
        {"put back, written again",
         written("IMG_1.CR3", "A.1", "B.1") + putBack("IMG_1.CR3", "A.1", "B.1") + written("IMG_1.CR3", "A.1", "C.1"),
         Entries{{"IMG_1.CR3", {"A.1", "C.1"}}}},
        {"a tab and a line feed in a name", written("IMG\t1\n2.CR3", "A.1", "B.1"), Entries{{"IMG\t1\n2.CR3", {"A.1", "B.1"}}}},
        {"carriage returns", "IMG_1.CR3\tA.1\tB.1\tW\r\nIMG_2.CR3\tA.2\tB.2\tW\tput back\r\n", Entries{{"IMG_1.CR3", {"A.1", "B.1"}}}},
        {"an older line with a backslash", "a\\b.CR3\tA.1\tB.1\n", Entries{{"a\\b.CR3", {"A.1", "B.1"}}}},
        {"too few fields", "IMG_1.CR3\tA.1\n", Entries{}},
        {"not UTF-8", "IMG_1.CR3\tA.1\tB.1\n\xff\xfe\n", Entries{}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RawTimesLog::parse(c.text), c.entries) << c.name;
    // chopped(1) takes off the line's own line feed; another one left would split the entry in two
    // when read.
    EXPECT_FALSE(written("IMG\t1\n2.CR3", "A.1", "B.1").chopped(1).contains('\n')) << "a name can't start a line";
}

// Write, write again, put back: the original file, and the log has nothing left to put
// back. A name with a tab and a line feed is logged escaped and found again.
TEST(RawTimesRun, writingTwiceThenPuttingBackGivesTheCameraFileAgain)
{
    // Both names share one folder, so the second photo's lines join a log that already holds the
    // first one's.
    QTemporaryDir dir;
    for (const QString &name : {QStringLiteral("CanonRaw.cr3"), QStringLiteral("Card\tname\nIMG_0001.CR3")}) {
        SCOPED_TRACE(qPrintable(name));
        const QString photo = ImageFiles::copySample(QStringLiteral("CanonRaw.cr3"), dir.path(), name);
        const QByteArray camera = contents(photo);
        EXPECT_EQ(perform(RawTimes::Run::Mode::write, jobFor(photo, QStringLiteral("2018:02:21 12:10:44"), QStringLiteral("50"))), QStringList());
        // jobFor reads the log again and picks up the camera time that the first write logged, so
        // the put-back returns to that and not to 12:10:44.50.
        EXPECT_EQ(perform(RawTimes::Run::Mode::write, jobFor(photo, QStringLiteral("2018:02:21 12:20:00"), QStringLiteral("00"))), QStringList());
        // Writes that only logged and left the photo alone would still pass the byte comparison
        // below.
        EXPECT_EQ(RawDates::read(photo)->date, QStringLiteral("2018:02:21 12:20:00"));
        const auto back = putBackJob(photo);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(perform(RawTimes::Run::Mode::putBack, *back), QStringList());
        EXPECT_EQ(contents(photo), camera);
        EXPECT_FALSE(putBackJob(photo).has_value()) << "nothing left to put back";
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "two photos and their folder's log";
}

// A project's backup copy on a drive of its own gets the same time and the same log line.
// A copy that differs, or a log that can't take a line, stops the job with both files as
// they were.
TEST(RawTimesRun, theBackupCopyFollowsThePhotoOrNeitherChanges)
{
    TmpfsMount drive(64 << 20);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    QTemporaryDir home;
    Project project;
    project.name = QStringLiteral("Wedding");
    project.folder = home.path();
    project.backupPath = drive.path();
    project.save();
    // The project is saved first and remembered lookups dropped after, so that the job's places
    // are worked out with this project and its backup drive.
    Project::forgetLookups();
    QDir(home.path()).mkpath(QStringLiteral("Day 1"));
    QDir(drive.path()).mkpath(QStringLiteral("Day 1"));
    const QString photo = ImageFiles::copySample(QStringLiteral("CanonRaw.cr2"), home.filePath(QStringLiteral("Day 1")));
    const QString copy = ImageFiles::copySample(QStringLiteral("CanonRaw.cr2"), drive.filePath(QStringLiteral("Day 1")));
    const QByteArray before = contents(photo);

    const RawTimes::Job job = jobFor(photo, QStringLiteral("2024:05:01 10:00:00"), QStringLiteral("52"));
    EXPECT_EQ(job.places.relative, QStringLiteral("Day 1/CanonRaw.cr2"));
    EXPECT_EQ(job.places.backup, copy);
    EXPECT_EQ(perform(RawTimes::Run::Mode::write, job), QStringList());
    EXPECT_EQ(contents(copy), contents(photo));
    EXPECT_EQ(RawDates::read(copy)->date, QStringLiteral("2024:05:01 10:00:00"));
    const QByteArray logged = contents(home.filePath(RawTimesLog::fileName));
    // The fields are path, camera time, new time and the run's start. No line was logged before,
    // so the job carried no camera time and 18:59:18.0 comes from the photo itself.
    EXPECT_TRUE(logged.contains("Day 1/CanonRaw.cr2\t2005:08:03 18:59:18.0\t2024:05:01 10:00:00.52\t2024-05-01T10:00:00Z\n"));
    EXPECT_EQ(contents(drive.filePath(RawTimesLog::fileName)), logged);

    // One byte apart.
    const auto back = putBackJob(photo);
    ASSERT_TRUE(back.has_value());
    QByteArray changed = contents(copy);
    // Flipping the lowest bit is sure to change the byte and keeps the size, so the sizes can't
    // tell the two files apart.
    changed[changed.size() - 1] = char(changed.back() ^ 1);
    TestFiles::put(copy, changed);
    const QByteArray written = contents(photo);
    EXPECT_EQ(perform(RawTimes::Run::Mode::putBack, *back), QStringList{QStringLiteral("CanonRaw.cr2: its backup copy isn't the same file, left as it was")});
    EXPECT_EQ(contents(photo), written);
    EXPECT_EQ(contents(copy), changed);

    // A log that can't take a line.
    TestFiles::put(copy, written);
    QFile::remove(drive.filePath(RawTimesLog::fileName));
    // A folder under the log's name can't be opened as a file, so the drive's log fails while the
    // one beside the photo could still take a line. The copy had to match the photo again first,
    // or the job would stop at the comparison instead.
    QDir(drive.path()).mkdir(RawTimesLog::fileName);
    const QStringList failures = perform(RawTimes::Run::Mode::putBack, *back);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("CanonRaw.cr2: the log of its times can't be written"))) << failures[0].toStdString();
    EXPECT_EQ(contents(photo), written);
    EXPECT_EQ(contents(copy), written);
    // Had the first write changed nothing, a put-back that went through couldn't be told from one
    // that was stopped.
    EXPECT_NE(written, before);
}
