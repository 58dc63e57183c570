#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/BackupTestMount.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FrozenFileSystem.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SelfTestRun.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real program rehearsing a small event day: cards handed in one after another, a
// backup drive, culling all along, and the audit's lines and status at the end.
namespace {

// The day the RAW sample was taken: the whole event is one day.
const QString sameDay = QStringLiteral("2005:08:03 19:00:00");

class EventStressRunTest : public testing::Test
{
protected:
    struct Answer
    {
        QStringList lines;
        int status = -1;
    };

    void SetUp() override
    {
        run.setVariable(QStringLiteral("GAP"), QStringLiteral("0"));
        run.setVariable(QStringLiteral("RATE_EVERY"), QStringLiteral("0.1"));
        {
            Defaults settings(run.settingsFile());
            settings.setValue(QStringLiteral("ingestLedger"), ledger);
            settings.sync();
        }
    }

    Answer launch(const QStringList &cards)
    {
        QProcess program;
        QDir().mkpath(out());
        if (!run.start(program, QStringList{QStringLiteral("--eventstresstest"), root(), backupRoot, out()} + cards) ||
            !ProgramRun::finished(program))
            return {};
        return {QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), program.exitCode()};
    }

    // A card folder of `photos` JPEGs named from `first` on, each of its own colour, and
    // two RAW files (whose ratings go to sidecars, so the culling has photos to rate).
    QString card(const QString &name, int first, int photos)
    {
        const QString folder = files.filePath(name + QStringLiteral("/DCIM/100CANON"));
        QDir().mkpath(folder);
        for (int i = first; i < first + photos; ++i)
            Fixtures::writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                                {.colour = QColor::fromHsv(i * 29 % 360, 200, 200), .dateTimeOriginal = sameDay});
        for (int i = first + 50; i < first + 52; ++i)
            QFile::copy(QStringLiteral(KORVELO_CAMERA_SAMPLES "/CanonRaw.cr2"),
                        QDir(folder).filePath(QStringLiteral("IMG_%1.CR2").arg(i, 4, 10, QLatin1Char('0'))));
        return files.filePath(name);
    }

    // The run's lines as it prints them go to `heard`; ended by the test's limit otherwise.
    SelfTestRun rehearse(const QStringList &cards, const std::function<void(const QString &line)> &heard = {})
    {
        QDir().mkpath(out());
        return SelfTestRun::launch(run, QStringList{QStringLiteral("--eventstresstest"), root(), backupRoot, out()} + cards,
                                   std::chrono::minutes(4), heard);
    }

    // A card of `photos` JPEGs of noise, named from `first` on.
    QString noisyCard(const QString &name, int first, int photos)
    {
        Fixtures::writeNoisyJpegs(files.filePath(name + QStringLiteral("/DCIM/100CANON")), first, photos,
                                  {.dateTimeOriginal = sameDay});
        return files.filePath(name);
    }

    // Whether the ingest has put a copy into the project: it began, past its checks.
    bool copyBegan() const
    {
        QDirIterator copies(root(), {QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories);
        return copies.hasNext();
    }

    // The end of the event with a backup drive that fills up once the copy has begun (a
    // drive full from the start would stop the ingest before it starts): its last few
    // pages are left for the Bin's record of the filler, none for a photo. The filler takes
    // all but room for the card twice before the run, so that the rest goes faster than the
    // backup, however quick it is.
    SelfTestRun rehearseWithTheBackupDriveFillingUp(const BackupTestMount &drive)
    {
        QDir().mkpath(backupRoot);
        const QString card = noisyCard(QStringLiteral("CARD1"), 1, 24);
        qint64 cardBytes = 0;
        for (QDirIterator photos(card, QDir::Files, QDirIterator::Subdirectories); photos.hasNext();)
            cardBytes += photos.nextFileInfo().size();
        fillUntilFree(drive.path(), 2 * cardBytes + 16 * 1024 * 1024);
        return rehearse({card}, [&](const QString &line) {
            if (line.endsWith(QStringLiteral("new photos, starting (backup queue: 0 waiting)")) && Wait::until([&] { return copyBegan(); }))
                fillUntilFree(drive.path(), 64 * 1024);
        });
    }

    QString root() const { return files.filePath(QStringLiteral("Jobs")); }
    QString out() const { return files.filePath(QStringLiteral("out")); }

    static int count(const QStringList &lines, const QString &pattern)
    {
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
        return int(std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) { return whole.match(line).hasMatch(); }));
    }

    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    QTemporaryDir files;
    QString backupRoot = files.filePath(QStringLiteral("BackupDrive/Backups"));
    QString ledger = files.filePath(QStringLiteral("the photographer's ledger.txt"));
};

} // namespace

// Two cards in, each copied and backed up, the culling rating photos meanwhile: every line
// of the day, an audit with nothing missing, differing or wrong, status 0, and the
// photographer's ledger setting back as it was.
TEST_F(EventStressRunTest, ASmallEventCopiesBacksUpAndAuditsClean)
{
    const auto drive = BackupTestMount::mount(files.filePath(QStringLiteral("BackupDrive")), QStringLiteral("64m"));
    if (!drive)
        GTEST_SKIP() << "a backup drive of its own needs root and a private mount namespace";
    QDir().mkpath(backupRoot);
    const Answer answer = launch({card(QStringLiteral("CARD1"), 1, 3), card(QStringLiteral("CARD2"), 11, 2)});
    const QString all = answer.lines.join(u'\n');
    EXPECT_EQ(count(answer.lines, R"( *\d+\.\ds CARD1: 5 new photos, starting \(backup queue: \d+ waiting\))"), 1) << all.toStdString();
    EXPECT_EQ(count(answer.lines, R"( *\d+\.\ds CARD2: 4 new photos, starting \(backup queue: \d+ waiting\))"), 1) << all.toStdString();
    EXPECT_EQ(count(answer.lines, R"( *\d+\.\ds CARD\d: copied in \d+\.\d s, 0 failures; backup queue \d+ waiting)"), 2) << all.toStdString();
    EXPECT_EQ(count(answer.lines, R"( *\d+\.\ds backup queue empty; culling a few more seconds)"), 1) << all.toStdString();
    EXPECT_EQ(count(answer.lines, R"( *\d+\.\ds culling: \d+ changes, slowest \d+ ms; main thread: longest gap \d+ ms, \d+ gaps over 250 ms; peak memory \d+\.\d\d GB)"), 1)
        << all.toStdString();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("audit: cards 9 files; project 9 (missing 0, extra or duplicated 0); backup has 9")))
        << all.toStdString();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("audit: project = backup by checksum for 9 of 9; differing 0, not on backup 0")))
        << all.toStdString();
    EXPECT_EQ(count(answer.lines, R"(audit: sidecars (\d+); on backup identical \1, different 0, missing 0)"), 1) << all.toStdString();
    EXPECT_EQ(count(answer.lines, R"(audit: photos re-rated (\d+); sidecar holds the latest stars and colour for \1, wrong 0)"), 1)
        << all.toStdString();
    EXPECT_EQ(answer.status, 0) << all.toStdString();
    EXPECT_EQ(Defaults(run.settingsFile()).stringValue(QStringLiteral("ingestLedger")), ledger);
}

// Cards without a photo: the run says so, fails, and leaves the photographer's ledger
// where it was, so later real ingests still know what they copied.
TEST_F(EventStressRunTest, CardsWithoutPhotosEndTheRunAndKeepTheLedger)
{
    const QString empty = files.filePath(QStringLiteral("EMPTY/DCIM"));
    QDir().mkpath(empty);
    const Answer answer = launch({files.filePath(QStringLiteral("EMPTY"))});
    EXPECT_EQ(answer.lines, QStringList{QStringLiteral("no photos on the cards")});
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(Defaults(run.settingsFile()).stringValue(QStringLiteral("ingestLedger")), ledger);
}

// The backup root on a drive that is no disk image of the run (a tmpfs here, as the
// photographer's own /home or external drive would be): the pull is refused, saying why,
// the drive stays mounted, and the day goes on with its backup.
TEST_F(EventStressRunTest, ABackupDriveThatIsNotTheImageIsNeverPulled)
{
    const auto drive = BackupTestMount::mount(files.filePath(QStringLiteral("BackupDrive")), QStringLiteral("64m"));
    if (!drive)
        GTEST_SKIP() << "a backup drive of its own needs root and a private mount namespace";
    QDir().mkpath(backupRoot);
    const QString image = files.filePath(QStringLiteral("backup.img"));
    QFile imageFile(image);
    ASSERT_TRUE(imageFile.open(QIODevice::WriteOnly));
    imageFile.write(QByteArray(1 << 16, '\0'));
    imageFile.close();
    run.setVariable(QStringLiteral("PULL_BACKUP"), QStringLiteral("1:1"));
    run.setVariable(QStringLiteral("BACKUP_IMG"), image);
    const Answer answer = launch({card(QStringLiteral("CARD1"), 1, 3)});
    const std::string all = answer.lines.join(u'\n').toStdString();
    EXPECT_EQ(count(answer.lines, QStringLiteral(R"( *\d+\.\ds no backup drive pull: )") + QRegularExpression::escape(drive->path())
                                      + QStringLiteral(" is tmpfs, not the disk image ") + QRegularExpression::escape(image)
                                      + QStringLiteral(": left alone")),
              1)
        << all;
    EXPECT_EQ(count(answer.lines, R"(.*(PULLING|plugging).*)"), 0) << all;
    EXPECT_TRUE(Volumes::shared().isMountPoint(drive->path()));
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("audit: project = backup by checksum for 5 of 5; differing 0, not on backup 0")))
        << all;
    EXPECT_EQ(answer.status, 1) << all;
}

// The backup drive fills up during the copy and a filler lies on it: once the backup has
// been stuck for the (shortened) wait, the filler goes to the Bin, the failed backups go
// again, and the day ends with every photo on the backup.
TEST_F(EventStressRunTest, ABackupDriveThatFillsUpIsFreedOnceByTheFiller)
{
    // Large enough that the filler's room counts as room again (the backup goes on with
    // half a gigabyte free), as on a real drive.
    const auto drive = BackupTestMount::mount(files.filePath(QStringLiteral("BackupDrive")), QStringLiteral("700m"));
    if (!drive)
        GTEST_SKIP() << "a backup drive of its own needs root and a private mount namespace";
    run.setVariable(QStringLiteral("FILLER"), drive->path() + QStringLiteral("/filler"));
    run.setVariable(QStringLiteral("FILLER_AFTER"), QStringLiteral("1"));
    const SelfTestRun answer = rehearseWithTheBackupDriveFillingUp(*drive);
    EXPECT_EQ(answer.matching(R"( *\d+\.\ds backup stuck at [1-9]\d* waiting: .*; putting the filler in the Bin to free space)").size(), 1)
        << answer.all();
    EXPECT_TRUE(answer.matching(R"(.*(GAVE UP|filler not).*)").isEmpty()) << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("audit: project = backup by checksum for 24 of 24; differing 0, not on backup 0")))
        << answer.all();
    EXPECT_FALSE(QFile::exists(drive->path() + QStringLiteral("/filler")));
    EXPECT_EQ(answer.status, 0) << answer.all();
}

// The same drive without a filler: the backup stays stuck, the run gives up after the
// (shortened) wait, winds down at once and fails, its audit naming what the backup lacks.
TEST_F(EventStressRunTest, ABackupDriveThatStaysFullIsGivenUpOnAndFailsTheRun)
{
    const auto drive = BackupTestMount::mount(files.filePath(QStringLiteral("BackupDrive")), QStringLiteral("64m"));
    if (!drive)
        GTEST_SKIP() << "a backup drive of its own needs root and a private mount namespace";
    run.setVariable(QStringLiteral("GIVE_UP_AFTER"), QStringLiteral("3"));
    const SelfTestRun answer = rehearseWithTheBackupDriveFillingUp(*drive);
    const QStringList gaveUp = answer.matching(R"( *\d+\.\ds GAVE UP: backup stuck at [1-9]\d* waiting for 3 s: .*)");
    ASSERT_EQ(gaveUp.size(), 1) << answer.all();
    const qsizetype at = answer.lines.indexOf(gaveUp.first());
    ASSERT_LT(at + 1, answer.lines.size()) << answer.all();
    EXPECT_TRUE(SelfTestRun::matching({answer.lines[at + 1]}, R"( *\d+\.\ds backup queue empty; culling a few more seconds)").size() == 1)
        << answer.all();
    EXPECT_TRUE(answer.matching(R"(audit: project = backup by checksum for \d+ of 24; differing 0, not on backup [1-9]\d*)").size() == 1)
        << answer.all();
    EXPECT_EQ(answer.status, 1) << answer.all();
}

// With clock sync asked for, a card whose photos hold no clock shot to search (TIFFs: the
// search reads JPEG, HEIF and RAW) never ends the wait for the clock search: the run runs
// out of its (shortened) wait and fails, naming the card, before any copy starts.
TEST_F(EventStressRunTest, AClockSearchThatNeverEndsRunsOutTheWaitAndFailsTheRun)
{
    const QString folder = files.filePath(QStringLiteral("CARD1/DCIM/100NIKON"));
    QDir().mkpath(folder);
    for (int i = 1; i <= 2; ++i)
        Fixtures::writeTiff(folder, QStringLiteral("DSC_%1.TIF").arg(i, 4, 10, QLatin1Char('0')), {.dateTime = sameDay});
    run.setVariable(QStringLiteral("CLOCK_SYNC"), QString());
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("10"));
    const Answer answer = launch({files.filePath(QStringLiteral("CARD1"))});
    const QString all = answer.lines.join(u'\n');
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("TIMED OUT waiting for the clock search of CARD1"))) << all.toStdString();
    EXPECT_EQ(count(answer.lines, R"(.*CARD1: \d+ new photos, starting.*)"), 0) << all.toStdString();
    EXPECT_EQ(answer.status, 1) << all.toStdString();
}

// A plan slower than the run's wait for it (a disk that hardly answers): the run runs out
// of that wait and fails, naming the card, and copies nothing.
TEST_F(EventStressRunTest, APlanThatNeverComesRunsOutTheWaitAndFailsTheRun)
{
    run.setVariable(QStringLiteral("PLAN_DELAY"), QStringLiteral("45"));
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("5"));
    const SelfTestRun answer = rehearse({card(QStringLiteral("CARD1"), 1, 2)});
    EXPECT_EQ(answer.matching(R"( *\d+\.\ds TIMED OUT waiting for the plan of CARD1)").size(), 1) << answer.all();
    EXPECT_TRUE(answer.matching(R"(.*CARD1: copied in .*)").isEmpty()) << answer.all();
    EXPECT_EQ(answer.status, 1) << answer.all();
}

// Each plan is slow to come (a slow disk): the second hand-in, added to the first day's
// batch, names what the plan with that batch copies, never the plan made before it.
TEST_F(EventStressRunTest, WhatIsPlannedAfterAChangeIsReadFromTheNewPlanHoweverSlowItComes)
{
    run.setVariable(QStringLiteral("ADD_TO_FIRST"), QString());
    run.setVariable(QStringLiteral("PLAN_DELAY"), QStringLiteral("2"));
    // Every plan sleeps first, so the run takes longer than `launch` waits on a busy machine.
    const SelfTestRun answer = rehearse({card(QStringLiteral("CARD1"), 1, 2), card(QStringLiteral("CARD2"), 11, 2)});
    const QString all = answer.lines.join(u'\n');
    const QRegularExpression adding(QRegularExpression::anchoredPattern(R"( *\d+\.\ds CARD2: adding to (Day 1/.+))"));
    const QRegularExpression planned(QRegularExpression::anchoredPattern(R"( *\d+\.\ds CARD2: now planned: (.+))"));
    QString batch;
    QStringList names;
    for (const QString &line : answer.lines) {
        if (const QRegularExpressionMatch match = adding.match(line); match.hasMatch())
            batch = match.captured(1);
        if (const QRegularExpressionMatch match = planned.match(line); match.hasMatch())
            names = match.captured(1).split(QStringLiteral(", "));
    }
    ASSERT_FALSE(batch.isEmpty()) << all.toStdString();
    EXPECT_EQ(names.size(), 4) << all.toStdString();
    for (const QString &name : names)
        EXPECT_TRUE(name.startsWith(batch + u'/')) << name.toStdString() << " is not in " << batch.toStdString() << "\n"
                                                   << all.toStdString();
}

// The project's drive stops taking writes once the copy has begun: the copy never ends, so
// the run runs out of its (shortened) wait for it and fails, naming the card.
TEST_F(EventStressRunTest, ACopyThatNeverEndsRunsOutTheWaitAndFailsTheRun)
{
    const auto projectDrive = BackupTestMount::image(files.filePath(QStringLiteral("project.img")), root());
    if (!projectDrive)
        GTEST_SKIP() << "a project drive of its own needs root, a loop device and a private mount namespace";
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("10"));
    std::optional<FrozenFileSystem> frozen;
    const SelfTestRun answer = rehearse({noisyCard(QStringLiteral("CARD1"), 1, 24)}, [&](const QString &line) {
        if (line.endsWith(QStringLiteral("new photos, starting (backup queue: 0 waiting)")) && Wait::until([&] { return copyBegan(); }))
            frozen.emplace(root());
        // The copy's threads wait in their writes: the program ends once they can go on.
        if (line == QStringLiteral("TIMED OUT waiting for the copy of CARD1") && frozen)
            frozen->thaw();
    });
    ASSERT_TRUE(frozen && frozen->wasFrozen()) << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("TIMED OUT waiting for the copy of CARD1"))) << answer.all();
    EXPECT_TRUE(answer.matching(R"(.*CARD1: copied in .*)").isEmpty()) << answer.all();
    EXPECT_EQ(answer.status, 1) << answer.all();
}
