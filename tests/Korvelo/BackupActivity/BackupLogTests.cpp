/*
 * Pins down the backup log's file naming, its line format and how it behaves on damaged input or a
 * locked file. An entry goes through line to become tab-separated text, append adds that text to
 * the project's file, and read returns the entries parse can make of it. The format tests work on
 * bytes in memory, while the append tests compare the file's bytes before and after. The exact
 * strings matter, because logs already on disk have to stay readable.
 */
#include "Korvelo/BackupActivity/BackupLog.h"

#include "tests/support/ImmutableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString garden = QStringLiteral("/Volumes/Work/2024-05-04 Garden Party");

// Success is derived from the failure count, so an entry with failed above zero is written as
// "failed". The time has a millisecond part, 123, to show that fractions survive.
BackupLog::Entry entry(const QString &what, qint64 count = 40, qint64 failed = 0)
{
    return {QDateTime::fromMSecsSinceEpoch(1714831500123, Qt::UTC), failed == 0, what, count, failed,
            QStringLiteral("photos")};
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(BackupLog, NamesOneFilePerProjectFolderPath)
{
    // SHA-256 of the project text, its first six bytes.
    EXPECT_EQ(QFileInfo(BackupLog::file(garden)).fileName(), QStringLiteral("2024-05-04 Garden Party eeabbe92724b.log"));
    EXPECT_EQ(QFileInfo(BackupLog::file(QString())).fileName(), QStringLiteral("Other e3b0c44298fc.log"));
    // Both folders have the same last name, so the hash of the full path is what keeps their logs
    // apart.
    EXPECT_NE(BackupLog::file(garden), BackupLog::file(QStringLiteral("/Volumes/Other/2024-05-04 Garden Party")));
    EXPECT_EQ(QFileInfo(BackupLog::file(garden)).dir().dirName(), QStringLiteral("Backup logs"));
}

TEST(BackupLog, WritesSixTabSeparatedFieldsWithTheShortestExactTime)
{
    // 1714831500123 milliseconds become 1714831500.123 seconds; the label comes last although what
    // is the third value of the entry.
    EXPECT_EQ(BackupLog::line(entry(QStringLiteral("Day 1 \u203A Canon R5"))),
              QByteArray("1714831500.123\tok\tphotos\t40\t0\tDay 1 \u203A Canon R5\n"));
    BackupLog::Entry whole = entry(QStringLiteral("Selects"), 2, 1);
    // A whole second still gets one decimal, so the field reads 1714831500.0.
    whole.at = QDateTime::fromSecsSinceEpoch(1714831500, Qt::UTC);
    whole.kind = QStringLiteral("selects");
    EXPECT_EQ(BackupLog::line(whole), QByteArray("1714831500.0\tfailed\tselects\t2\t1\tSelects\n"));
    // A retry's copies: a seventh field, read back.
    whole.retry = true;
    EXPECT_EQ(BackupLog::line(whole), QByteArray("1714831500.0\tfailed\tselects\t2\t1\tSelects\tretry\n"));
    EXPECT_EQ(BackupLog::parse(BackupLog::line(whole)), QList<BackupLog::Entry>{whole});
}

TEST(BackupLog, LabelsNeverBreakTheLine)
{
    // A folder name is outside input: with its line feed kept it could forge a line.
    const QString forged = QStringLiteral("A\tB\nC\r1714831500.0\tok\tphotos\t999\t0\tnever");
    const QByteArray line = BackupLog::line(entry(forged));
    // The one line feed left is the terminator; those in the label are gone.
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_TRUE(line.endsWith('\n'));
    const QList<BackupLog::Entry> read = BackupLog::parse(line);
    ASSERT_EQ(read.size(), 1);
    // Tab, line feed and carriage return each became a space, so the forged fields end up as plain
    // label text.
    EXPECT_EQ(read[0].what, QStringLiteral("A B C 1714831500.0 ok photos 999 0 never"));
}

TEST(BackupLog, ReadsEachLineOnItsOwn)
{
    struct Case
    {
        const char *name;
        QByteArray line;
        // Empty when the line is to be skipped altogether.
        std::optional<BackupLog::Entry> expected;
    };
    // Half a second, written as .5 in the cases below.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1714831500500, Qt::UTC);
    const auto make = [&](bool ok, qint64 count, qint64 failed, const char *kind = "photos", const char *what = "W") {
        return BackupLog::Entry{at, ok, QString::fromUtf8(what), count, failed, QString::fromUtf8(kind)};
    };
    // Too few fields or an unreadable time drop the line, while other oddities are read leniently.
    // A status other than exactly "ok" counts as failed, and a count that isn't a plain number
    // becomes 0, so "1,234" gives 0 but "+12" gives 12. An unknown seventh field such as "extra"
    // doesn't mark a retry.
    const QList<Case> cases = {
        {"plain", "1714831500.5\tok\tphotos\t40\t0\tW", make(true, 40, 0)},
        {"five-fields", "1714831500.5\tok\tphotos\t40\t0", std::nullopt},
        {"seven-fields", "1714831500.5\tok\tphotos\t40\t0\tW\textra", make(true, 40, 0)},
        {"time-not-a-number", "yesterday\tok\tphotos\t40\t0\tW", std::nullopt},
        {"status-capitalised", "1714831500.5\tOk\tphotos\t40\t0\tW", make(false, 40, 0)},
        {"status-with-space", "1714831500.5\tok \tphotos\t40\t0\tW", make(false, 40, 0)},
        {"grouped-count", "1714831500.5\tok\tphotos\t1,234\t0\tW", make(true, 0, 0)},
        {"empty-count", "1714831500.5\tok\tphotos\t\t\tW", make(true, 0, 0)},
        {"signed-counts", "1714831500.5\tfailed\tphotos\t+12\t-3\tW", make(false, 12, -3)},
        {"unknown-kind", "1714831500.5\tok\tvideos\t1\t0\tW", make(true, 1, 0, "videos")},
        {"empty-label", "1714831500.5\tok\tphotos\t1\t0\t", make(true, 1, 0, "photos", "")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<BackupLog::Entry> read = BackupLog::parse(c.line + '\n');
        if (!c.expected) {
            EXPECT_TRUE(read.isEmpty());
            continue;
        }
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0], *c.expected);
    }
}

TEST(BackupLog, DamagedLinesAreSkippedAndNonUtf8ReadsEmpty)
{
    const QByteArray good = BackupLog::line(entry(QStringLiteral("One"))) + BackupLog::line(entry(QStringLiteral("Two")));
    // The junk, the blank line and the two-field line drop out, leaving the two good entries.
    EXPECT_EQ(BackupLog::parse("junk\n\n" + good + "1\tok\n").size(), 2);
    // Bytes that aren't valid UTF-8 spoil the whole text, so even the two good lines before them
    // are not returned.
    EXPECT_TRUE(BackupLog::parse(good + "\xff\xfe\n").isEmpty());
}

TEST(BackupLog, AppendsAtTheEndAndReadsOldestFirst)
{
    // A log that doesn't exist yet reads as empty.
    EXPECT_TRUE(BackupLog::read(garden).isEmpty());
    BackupLog::remove(garden); // a project that never had a log: nothing happens
    BackupLog::append(garden, entry(QStringLiteral("First")));
    const QByteArray first = contents(BackupLog::file(garden));
    BackupLog::append(garden, entry(QStringLiteral("Second"), 3, 1));
    const QByteArray both = contents(BackupLog::file(garden));
    // The first line's bytes must come through the second append unchanged.
    EXPECT_TRUE(both.startsWith(first));
    const QList<BackupLog::Entry> read = BackupLog::read(garden);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0], entry(QStringLiteral("First")));
    EXPECT_EQ(read[1], entry(QStringLiteral("Second"), 3, 1));
    // An empty folder path has a log of its own, which the lines for this project must not reach.
    EXPECT_TRUE(BackupLog::read(QString()).isEmpty());
    BackupLog::remove(garden);
    EXPECT_FALSE(QFile::exists(BackupLog::file(garden)));
}

TEST(BackupLog, AnExistingLogThatRefusesWritingKeepsEveryLine)
{
    BackupLog::append(garden, entry(QStringLiteral("Kept")));
    const QByteArray before = contents(BackupLog::file(garden));
    // Locked after the first append, since that one has to create the file.
    ImmutableFile locked(BackupLog::file(garden));
    if (!locked.isSet())
        GTEST_SKIP() << "chattr +i refused on this file system";
    BackupLog::append(garden, entry(QStringLiteral("Lost")));
    // The refused line is lost, but the earlier bytes must not be cut short or rewritten.
    EXPECT_EQ(contents(BackupLog::file(garden)), before);
}

// A line joins the existing file in place: in a folder that refuses new names (so no
// replacement could be made beside it and renamed over it) the line still lands.
TEST(BackupLog, ALineIsAppendedInPlaceWhereNoNewNameCanBeMade)
{
    BackupLog::append(garden, entry(QStringLiteral("First")));
    const QString log = BackupLog::file(garden);
    const QByteArray before = contents(log);
    // An immutable folder refuses new, renamed and deleted names, yet files already in it can
    // still be written.
    ImmutableFile lockedFolder(QFileInfo(log).path());
    if (!lockedFolder.isSet())
        GTEST_SKIP() << "chattr +i refused on this file system";
    BackupLog::append(garden, entry(QStringLiteral("Second"), 3, 1));
    const QByteArray after = contents(log);
    EXPECT_TRUE(after.startsWith(before));
    // The added bytes are exactly one formatted line, with nothing in between.
    EXPECT_EQ(after.mid(before.size()), BackupLog::line(entry(QStringLiteral("Second"), 3, 1)));
}

} // namespace
