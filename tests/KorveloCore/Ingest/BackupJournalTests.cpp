/*
 * Exercises the journal that records backup jobs as lines of additions and removals. The parse
 * test feeds bytes straight to the replay, while the file tests append, read and compact a journal
 * on disk and compare exact bytes. Compaction works on the Replay that a read returned, so a read
 * comes first. The last tests check when data is synced and that failed writes surface as
 * BackupJournal::Failure.
 */
#include "KorveloCore/Ingest/Backup/BackupJournal.h"

#include "tests/KorveloCore/Ingest/BackupJournalLines.h"
#include "tests/support/BackupTestMount.h"
#include "tests/KorveloCore/Ingest/BackupTestPrinting.h"
#include "tests/support/FileCallLog.h"
#include "tests/support/Inodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Every call makes a job with a new id, even for the same name. Keep the returned job if a later
// line has to remove or replace it.
BackupJob job(const char *name, std::optional<QString> hash = std::nullopt)
{
    return BackupJob(QStringLiteral("/src/") + QLatin1String(name), QStringLiteral("/dst/") + QLatin1String(name),
                     std::move(hash), std::nullopt, 42);
}

using BackupJournalLines::minus;
using BackupJournalLines::plus;

// The marker keeps a missing file apart from an empty one, which the compaction test relies on
// when no jobs are left.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed assertion leaves only this helper, and the calling test carries on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

using Inodes::inode;

class BackupJournalFile : public testing::Test
{
protected:
    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it. The file itself does not exist until a
    // test writes it.
    QString path = dir.filePath(QStringLiteral("Pending backups.txt"));
};

} // namespace

TEST(BackupJournalParse, ReplaysLinesInFileOrder)
{
    const BackupJob a = job("a.cr3", QString(64, QLatin1Char('a')));
    const BackupJob b = job("b.xmp");
    const BackupJob c = job("c.xmp");
    // Copies keep their id, so the replay sees a2 and bAgain as the same jobs as a and b. The
    // changed field shows which version survived.
    BackupJob a2 = a;
    a2.size = 99;
    BackupJob bAgain = b;
    bAgain.target = QStringLiteral("/dst/b-again.xmp");

    struct Row
    {
        const char *name;
        QByteArray text;
        QList<BackupJob> jobs;
    };
    const QByteArray cr = BackupJournal::addedLine(c) + "\r\n";
    // A job keeps its place until it is removed. Adding a, b, a2 puts a2 in the first slot and
    // gives {a2, b}; adding b and c, removing b and adding bAgain gives {c, bAgain}, as the old
    // slot is gone. In the damaged row, mid(2) strips the leading "+" and tab, and mid(2, 40)
    // keeps only the first 40 bytes of the JSON.
    const Row rows[] = {
        {"a removal leaves the other job", plus(a) + plus(b) + minus(a), {b}},
        {"a second addition replaces the job in its first place", plus(a) + plus(b) + plus(a2), {a2, b}},
        {"a removal before its addition keeps the job", minus(b) + plus(a) + plus(b), {a, b}},
        {"an addition after the removal comes back once, at the end", plus(b) + plus(c) + minus(b) + plus(bAgain), {c, bAgain}},
        {"only removals", minus(a) + minus(b), {}},
        {"empty lines", "\n\n" + plus(a) + "\n\n", {a}},
        {"line ending in carriage return", cr, {c}},
        {"last line without line feed", plus(a) + BackupJournal::addedLine(b), {a, b}},
        {"damaged lines are skipped one by one",
         "no tab here\n+\t\n+\n\t" + BackupJournal::addedLine(a).mid(2) + "\n*\t{}\n++\t{}\n+\t{\"id\":1}\n+\tnot json\n-\tnot-a-uuid\n"
             + plus(b) + "+\t" + BackupJournal::addedLine(c).mid(2, 40) + "\n",
         {b}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BackupJournal::parse(row.text).jobs, row.jobs);
    }
}

TEST_F(BackupJournalFile, MissingJournalReadsAsNothingAndIsNotCreated)
{
    // No value means there is no journal. One that exists without pending jobs gives a Replay with
    // an empty list.
    EXPECT_FALSE(BackupJournal(path).read().has_value());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(BackupJournalFile, CompactionRewritesOnlyPendingJobsAndOnlyWhenTheBytesChange)
{
    const BackupJob a = job("a.xmp");
    const BackupJob b = job("b.xmp");
    write(path, plus(a) + "garbage\n" + plus(b) + minus(a));
    BackupJournal journal(path);

    std::optional<BackupJournal::Replay> replay = journal.read();
    ASSERT_TRUE(replay);
    journal.compact(*replay);
    EXPECT_EQ(contents(path), plus(b));

    // A replaced file would have another inode number, which reveals a rewrite that comparing
    // equal bytes would miss.
    const ino_t before = inode(path);
    replay = journal.read();
    journal.compact(*replay);
    EXPECT_EQ(inode(path), before) << "an already compact journal was rewritten";

    // With nothing pending the journal becomes an empty file but is not deleted, or contents would
    // return its marker.
    write(path, minus(a) + minus(b));
    journal.compact(*journal.read());
    EXPECT_EQ(contents(path), QByteArray());
}

TEST_F(BackupJournalFile, AppendCreatesFolderAndFileAndWritesRecordsInOneGo)
{
    const QString nested = dir.filePath(QStringLiteral("Korvelo/deeper/Pending backups.txt"));
    BackupJournal journal(nested);
    const BackupJob a = job("a.xmp");
    const BackupJob b = job("b.xmp");
    // Records are passed without a line feed; append adds one to each, which is why the expected
    // text uses plus and minus.
    journal.append({BackupJournal::addedLine(a), BackupJournal::addedLine(b)});
    journal.append({BackupJournal::removedLine(a.id)});
    EXPECT_EQ(contents(nested), plus(a) + plus(b) + minus(a));
    EXPECT_EQ(journal.read()->jobs, QList<BackupJob>{b});
}

TEST_F(BackupJournalFile, AnAppendedJobIsOnTheMediumBeforeAppendReturns)
{
    // The queue forgets nothing it accepted, whenever the power goes. Canonical paths, as
    // the kernel names an open file.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    BackupJournal journal(folder + QStringLiteral("/Pending backups.txt"));
    FileCallLog log;

    journal.append({BackupJournal::addedLine(job("a.xmp"))});
    log.note("created");
    journal.append({BackupJournal::addedLine(job("b.xmp"))});
    log.note("appended");

    const std::string file = "fdatasync " + journal.path().toStdString();
    // The first append creates the file, so the folder is synced too, or the new name could be
    // lost with the power. The second syncs only the file. The notes prove that each sync came
    // before append returned.
    EXPECT_EQ(log.calls(), (std::vector<std::string>{file, "fsync " + folder.toStdString(), "created", file, "appended"}));
}

TEST_F(BackupJournalFile, AppendAfterATornLastLineLosesOnlyTheFragment)
{
    const BackupJob a = job("a.xmp");
    const BackupJob b = job("b.xmp");
    // Thirty bytes cannot hold even the 36-character id, so the fragment never decodes, and it has
    // no line feed.
    write(path, plus(a) + BackupJournal::addedLine(b).left(30));
    BackupJournal journal(path);
    const BackupJob c = job("c.xmp");
    journal.append({BackupJournal::addedLine(c)});
    // The new record has to start on a line of its own. Joined to the fragment, c would be lost
    // with it.
    EXPECT_EQ(journal.read()->jobs, (QList<BackupJob>{a, c}));
}

TEST_F(BackupJournalFile, WriteFailuresReachTheCallerNamingTheJournal)
{
    const QString mountPoint = dir.filePath(QStringLiteral("drive"));
    std::optional<BackupTestMount> drive = BackupTestMount::mount(mountPoint, QStringLiteral("64k"));
    if (!drive)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const QString onDrive = mountPoint + QStringLiteral("/Pending backups.txt");
    BackupJournal journal(onDrive);
    const BackupJob first = job("a.xmp");
    journal.append({BackupJournal::addedLine(first)});

    fillUntilFree(mountPoint, 1);
    // tmpfs hands out whole pages, so a short record might still fit in the journal's last one.
    // These 200 come to more than 7,200 bytes by their ids alone.
    const QList<QByteArray> many(200, BackupJournal::addedLine(job("b.xmp")));
    try {
        journal.append(many);
        ADD_FAILURE() << "a full drive took the records";
    } catch (const BackupJournal::Failure &failure) {
        EXPECT_EQ(failure.error(), ENOSPC);
        EXPECT_TRUE(failure.sentence().contains(onDrive)) << failure.what();
    }

    QFile::remove(mountPoint + QStringLiteral("/filler"));
    journal.append({BackupJournal::removedLine(first.id)});  // leaves something to compact
    // Reading still works on a read-only mount, so the failures below come from writing.
    ASSERT_TRUE(drive->remountReadOnly());
    EXPECT_THROW(journal.append({BackupJournal::addedLine(job("c.xmp"))}), BackupJournal::Failure);
    const std::optional<BackupJournal::Replay> replay = journal.read();
    ASSERT_TRUE(replay);
    // Compaction writes only when the bytes would change. Without the removal appended above there
    // would be nothing to write and nothing to throw.
    EXPECT_THROW(journal.compact(*replay), BackupJournal::Failure);
    EXPECT_FALSE(journal.read()->text.isEmpty()) << "a failed compaction damaged the journal";
}
