/*
 * Exercises the record of which card files were copied where, both as text and as an object backed
 * by a file. Recording adds a line with the card file's key, digest and target; a later lookup by
 * key returns a target only while the file there still passes as that copy, whereas everCopied
 * answers from the record alone. The tests therefore write copies with a chosen size and time,
 * record them, change the disk and ask again. Opening a second ledger on the same path stands for
 * a restart, since it can know only what was written.
 */
#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/Planning/IngestLedgerFormat.h"
#include "KorveloCore/Ingest/Planning/MovedCopies.h"
#include "tests/support/FatImageMount.h"
#include "tests/support/FileOpens.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include "tests/support/TestFiles.h"

using TestFiles::contents;
namespace {

// The SHA-256 of "data", the bytes of the tests' copies.
const QString digest = QStringLiteral("3a6eb0790f39ac87c94f3856b2dd2c5d110e6811602261a9a923d3bb23adc8b7");
constexpr std::int64_t shotAt = 1714555800; // 2024-05-01 09:30:00 UTC

// The default size of 4 is the length of "data", so a copy holding those bytes matches it. The
// tests create no file at this path; only its name, size and times are used.
SourceFile cardFile(const QString &name, std::int64_t size = 4, std::int64_t modified = shotAt)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(modified, Qt::UTC);
    return SourceFile{QStringLiteral("/media/card/DCIM/100EOS/") + name, size, when, when, QStringLiteral("EOS R5"),
                      QStringLiteral("032021001234")};
}

// Creates missing folders and replaces the content of a file already there. The file is closed
// before its time is set, because a later flush of buffered bytes would move the modification time
// to now. The change time can't be chosen this way; the system sets it itself.
void writeDated(const QString &path, const QByteArray &bytes, std::int64_t modified = shotAt)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class IngestLedgerTest : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The support folder does not exist when a test begins, so the ledger has to create it along
    // with its first line.
    QString ledgerPath() const { return path(QStringLiteral("support/Ingest ledger.txt")); }

    QTemporaryDir m_dir;
};

} // namespace

TEST(IngestLedgerFormat, EscapesWhatWouldSplitAFieldOrALine)
{
    struct Case
    {
        const char *name, *plain, *escaped;
    };
    // The backslash row is why backslashes are doubled: the four characters a, backslash, t, b
    // would otherwise be read back as a, tab, b. A trailing backslash is doubled too, so it can't
    // join with whatever follows the field.
    const Case cases[] = {
        {"ordinary", "/Volumes/Work/2026-08-29 Gala/IMG_0001.CR3", "/Volumes/Work/2026-08-29 Gala/IMG_0001.CR3"},
        {"tab", "a\tb", "a\\tb"},
        {"line feed", "a\nb", "a\\nb"},
        {"carriage return", "a\rb", "a\\rb"},
        {"backslash", "a\\tb", "a\\\\tb"},
        {"trailing backslash", "a\\", "a\\\\"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IngestLedgerFormat::escape(QString::fromUtf8(row.plain)), QString::fromUtf8(row.escaped));
        EXPECT_EQ(IngestLedgerFormat::unescape(QString::fromUtf8(row.escaped)), QString::fromUtf8(row.plain));
    }
    // Backslashes in lines from before escaping read as written.
    EXPECT_EQ(IngestLedgerFormat::unescape("C:\\photos\\x"), "C:\\photos\\x");
}

TEST(IngestLedgerFormat, WritesOneLineOfFourTabbedFields)
{
    // The 512 milliseconds are there to be dropped: the line's time is in whole seconds.
    const QDateTime recorded(QDate(2026, 8, 29), QTime(14, 3, 22, 512), Qt::UTC);
    EXPECT_EQ(IngestLedgerFormat::line("s|IMG_0001.CR3|4|12", digest, "/Volumes/Work/IMG_0001.CR3", recorded),
              "s|IMG_0001.CR3|4|12\t" + digest.toUtf8() + "\t/Volumes/Work/IMG_0001.CR3\t2026-08-29T14:03:22Z\n");
}

TEST(IngestLedgerFormat, ReadsEachLineOnItsOwn)
{
    using Copies = QHash<QString, QStringList>;
    struct Case
    {
        const char *name;
        QByteArray text;
        Copies copies;
    };
    // The first field is the key and the third the path; digest and time are not returned. A line
    // too short to have a path still marks its key, with an empty path, while a blank line adds no
    // key. The "CR alone" text also has no line end after its last record, which must count all
    // the same.
    const Case cases[] = {
        {"empty", "", {}},
        {"two keys", "k1\th\t/a\tt\nk2\th\t/b\tt\n", {{"k1", {"/a"}}, {"k2", {"/b"}}}},
        {"repeated key keeps file order", "k\th\t/a\tt\nk\th\t/b\tt\n", {{"k", {"/a", "/b"}}}},
        {"CRLF", "k1\th\t/a\tt\r\nk2\th\t/b\tt\r\n", {{"k1", {"/a"}}, {"k2", {"/b"}}}},
        {"CR alone", "k1\th\t/a\tt\rk2\th\t/b\tt", {{"k1", {"/a"}}, {"k2", {"/b"}}}},
        {"blank lines", "\n\nk\th\t/a\tt\n\n", {{"k", {"/a"}}}},
        {"no tab marks the key", "k\n", {{"k", {""}}}},
        {"one tab marks the key", "k\th\n", {{"k", {""}}}},
        {"empty fields count", "k\t\t/a\n", {{"k", {"/a"}}}},
        {"fields after the fourth are ignored", "k\th\t/a\tt\textra\n", {{"k", {"/a"}}}},
        {"invalid UTF-8 skips only its line", "k1\th\t/a\xff\tt\nk2\th\t/b\tt\n", {{"k2", {"/b"}}}},
        {"escaped fields", "s|a\\tb.CR3|4|1\th\t/x/a\\tb\\n.CR3\tt\n", {{"s|a\tb.CR3|4|1", {"/x/a\tb\n.CR3"}}}},
        {"UTF-8 names", "s|Ü.CR3|1|1\th\t/Fotos/Hochzeit Müller/Ü.CR3\tt\n",
         {{"s|Ü.CR3|1|1", {"/Fotos/Hochzeit Müller/Ü.CR3"}}}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IngestLedgerFormat::parse(row.text), row.copies);
    }
}

TEST_F(IngestLedgerTest, StartsEmptyAndCreatesTheFileWithItsFirstLine)
{
    const SourceFile file = cardFile("IMG_0001.CR3");
    // Opening a ledger whose file and folder are missing is normal and leaves it empty.
    IngestLedger ledger(ledgerPath());
    EXPECT_FALSE(ledger.copy(file));
    EXPECT_FALSE(ledger.contains(file));
    EXPECT_FALSE(ledger.everCopied(file));
    EXPECT_FALSE(ledger.copiedButMissing(file));

    const QString target = path("Jobs/Gala/IMG_0001.CR3");
    writeDated(target, "data");
    ledger.record(file, digest, target);

    EXPECT_EQ(ledger.copy(file), target);
    // One line has three tabs, hence four fields; a second line would make it seven. The line feed
    // stays at the end of the last field.
    const QList<QByteArray> fields = contents(ledgerPath()).split('\t');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0], file.ledgerKey().toUtf8());
    EXPECT_EQ(fields[1], digest.toUtf8());
    EXPECT_EQ(fields[2], target.toUtf8());
    EXPECT_TRUE(QDateTime::fromString(QString::fromUtf8(fields[3].trimmed()), Qt::ISODate).isValid());
    EXPECT_TRUE(fields[3].endsWith("Z\n"));

    // A new ledger has to read the file, so this answer can't come from the first one's memory.
    EXPECT_EQ(IngestLedger(ledgerPath()).copy(file), target);
}

TEST_F(IngestLedgerTest, CountsOnlyACopyThatIsStillTheSameFile)
{
    const SourceFile file = cardFile("IMG_0001.CR3", 4);
    const QString target = path("Jobs/Gala/IMG_0001.CR3");
    IngestLedger ledger(ledgerPath());
    // Recorded while nothing is at the target yet, so no case below can lean on how the file
    // looked at that moment.
    ledger.record(file, digest, target);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::int64_t modified;
        bool counts;
    };
    // A time one second early still counts, as FAT keeps modification times in steps of two
    // seconds. "DATA" with the same size and time can be told apart only by its bytes.
    const Case cases[] = {
        {"the verified copy", "data", shotAt, true},
        {"rounded down to two seconds by FAT", "data", shotAt - 1, true},
        {"another photo of the same size", "DATA", shotAt + 3600, false},
        {"another photo of the same size and time", "DATA", shotAt, false},
        {"another size", "longer", shotAt, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        QFile::remove(target);
        writeDated(target, row.bytes, row.modified);
        EXPECT_EQ(ledger.copy(file).has_value(), row.counts);
        // The card file is recorded throughout, so it counts as copied but missing exactly when no
        // copy is accepted.
        EXPECT_EQ(ledger.copiedButMissing(file), !row.counts);
    }
    QFile::remove(target);
    EXPECT_FALSE(ledger.copy(file));
    EXPECT_TRUE(ledger.copiedButMissing(file));
    // The record outlives the file: everCopied still names the path after the copy is gone.
    EXPECT_EQ(ledger.everCopied(file), target);
}

TEST_F(IngestLedgerTest, PrefersTheEarliestCopyThatIsStillThere)
{
    const SourceFile file = cardFile("IMG_0001.CR3");
    const QString first = path("Jobs/Gala/IMG_0001.CR3");
    const QString second = path("Jobs/Gala Again/IMG_0001.CR3");
    writeDated(first, "data");
    writeDated(second, "data");
    IngestLedger ledger(ledgerPath());
    ledger.record(file, digest, first);
    ledger.record(file, digest, second);

    EXPECT_EQ(ledger.copy(file), first);
    QFile::remove(first);
    EXPECT_EQ(ledger.copy(file), second);
    // Still the first path, although that file was removed: everCopied does not look at the disk.
    EXPECT_EQ(ledger.everCopied(file), first);
}

// A clock fix dates a copy after it was recorded, which moves its change time; the line
// that notes the date vouches for the copy as it then was, so it is still not read.
TEST_F(IngestLedgerTest, ACopyDatedAfreshIsKnownWithoutReadingIt)
{
    const SourceFile file = cardFile("IMG_0001.CR3");
    const QString target = path("Jobs/Gala/IMG_0001.CR3");
    writeDated(target, "data");
    IngestLedger recorded(ledgerPath());
    recorded.record(file, digest, target);
    // 3725 seconds are 1 h 2 min 5 s, which moves 09:30:00 to 10:32:05, far beyond any rounding of
    // file times.
    const std::int64_t fixed = shotAt + 3725;
    const timespec times[2] = {{fixed, 0}, {fixed, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0), 0);
    // Noted after the file's time is set. The other way round, setting the time would move the
    // change time past what the line vouches for.
    recorded.redate(file, target, QDateTime::fromSecsSinceEpoch(fixed, Qt::UTC));

    // Opened only after the new date is noted, so it has to learn it from the file.
    const IngestLedger reopened(ledgerPath());
    const struct
    {
        const char *name;
        const IngestLedger &ledger;
    } launches[] = {{"the next launch", reopened}, {"this launch", recorded}};
    for (const auto &launch : launches) {
        SCOPED_TRACE(launch.name);
        FileOpens opens({path("Jobs/Gala")});
        // A watch that failed to start would report no opens, and the check below would pass
        // without proving anything.
        ASSERT_TRUE(opens.isWatching());
        EXPECT_EQ(launch.ledger.copy(file), target);
        EXPECT_EQ(opens.takeOpened(), QStringList());
    }
}

// FAT and exFAT drives report a change time that tells nothing of what was put at a copy's
// path since (exFAT gives the modification time for it): a file of other bytes written
// there after the record, given the copy's size and time, is still read and refused.
TEST_F(IngestLedgerTest, OnAMemoryCardFormatAReplacementOfTheSameSizeAndTimeIsRead)
{
    const SourceFile file = cardFile("IMG_0001.CR3", 4);
    const struct
    {
        const char *name;
        FatImageMount::Kind kind;
    } drives[] = {{"FAT", FatImageMount::Kind::vfat}, {"exFAT", FatImageMount::Kind::exfat}};
    for (const auto &drive : drives) {
        SCOPED_TRACE(drive.name);
        const FatImageMount mount(drive.kind);
        if (!mount.isMounted())
            GTEST_SKIP() << mount.reason().toStdString();
        const QString target = mount.filePath("IMG_0001.CR3");
        writeDated(target, "data");
        IngestLedger ledger(path(QStringLiteral("%1 ledger.txt").arg(drive.name)));
        ledger.record(file, digest, target);
        // The same path, size and modification time as the recorded copy; only the four bytes
        // differ, so refusing it takes a read.
        writeDated(target, "DATA");
        EXPECT_FALSE(ledger.copy(file));
    }
}

TEST_F(IngestLedgerTest, LooksOnlyInsideTheGivenFolders)
{
    const SourceFile file = cardFile("IMG_0001.CR3");
    const QString inside = path("Work/Jobs/2026-08-29 Gala/IMG_0001.CR3");
    // "Jobs-Old" begins with the text "Jobs", so comparing plain prefixes would wrongly place it
    // inside Work/Jobs. It is also recorded first, so it would win if the folders were ignored.
    const QString beside = path("Work/Jobs-Old/IMG_0001.CR3");
    writeDated(inside, "data");
    writeDated(beside, "data");
    IngestLedger ledger(ledgerPath());
    ledger.record(file, digest, beside);
    ledger.record(file, digest, inside);

    EXPECT_EQ(ledger.copy(file, QStringList{path("Work/Jobs")}), inside);
    // The folder x does not exist, so the path has to be tidied as text rather than looked up on
    // disk.
    EXPECT_EQ(ledger.copy(file, QStringList{path("Work/x/../Jobs//")}), inside);
    EXPECT_EQ(ledger.copy(file, QStringList{path("Work/Jobs-Old")}), beside);
    EXPECT_FALSE(ledger.copy(file, QStringList{path("Elsewhere")}));
    // An empty list means no folder at all, unlike leaving the argument out, which puts no limit
    // on where the copy lies.
    EXPECT_FALSE(ledger.copy(file, QStringList{}));
}

TEST_F(IngestLedgerTest, ACopyMovedInsideTheFoldersIsFoundByItsBytes)
{
    const SourceFile file = cardFile("IMG_0001.CR3");
    const QString recorded = path("Work/Jobs/Gala/IMG_0001.CR3");
    writeDated(recorded, "data");
    IngestLedger ledger(ledgerPath());
    ledger.record(file, digest, recorded);
    const QString moved = path("Work/Jobs/Selects/Best.CR3");
    // A decoy with the size and time of the copy but other bytes, left in the folder the copy is
    // moved out of.
    writeDated(path("Work/Jobs/Gala/IMG_0002.CR3"), "DATA");
    QDir().mkpath(QFileInfo(moved).path());
    ASSERT_TRUE(QFile::rename(recorded, moved));
    // The right bytes in the wrong place: a search limited to Work/Jobs must not return this one.
    writeDated(path("Work/Elsewhere/IMG_0001.CR3"), "data");

    MovedCopies inJobs({path("Work/Jobs")});
    EXPECT_EQ(ledger.copy(file, QStringList{path("Work/Jobs")}, &inJobs), moved);
    EXPECT_FALSE(ledger.copiedButMissing(file, &inJobs));
    EXPECT_FALSE(ledger.copy(file)) << "not looked for without folders to look in";
    MovedCopies inGala({path("Work/Jobs/Gala")});
    EXPECT_FALSE(ledger.copy(file, std::nullopt, &inGala)) << "a file of the same size and other bytes is no copy";
    MovedCopies anywhere({path("Work")});
    // Two files below Work hold the very bytes sought, but this key has no record to start a
    // search from.
    EXPECT_FALSE(ledger.copy(cardFile("IMG_0009.CR3"), std::nullopt, &anywhere)) << "never recorded: not looked for";
}

TEST_F(IngestLedgerTest, ACardFileNameCannotInjectLines)
{
    // Written unescaped, the line feed would end the line early and the rest would read as a
    // record of its own, with /etc/passwd in the path field.
    const SourceFile hostile = cardFile("a\tb\n|x|4|1\tforged\t/etc/passwd\tT\r.CR3");
    const QString target = path("Jobs/a\tb\n.CR3");
    writeDated(target, "data");
    IngestLedger ledger(ledgerPath());
    ledger.record(hostile, digest, target);

    // The only line feed left is the one that ends the record, although both the card name and the
    // target contain some.
    EXPECT_EQ(contents(ledgerPath()).count('\n'), 1);
    const IngestLedger reread(ledgerPath());
    EXPECT_EQ(reread.copy(hostile), target);
    EXPECT_FALSE(reread.everCopied(cardFile("x")));
}

TEST_F(IngestLedgerTest, ALineCutShortDoesNotSwallowTheNext)
{
    const SourceFile file = cardFile("IMG_0002.CR3");
    const QString target = path("Jobs/IMG_0002.CR3");
    writeDated(target, "data");
    // A record broken off inside its digest, with no line end. The next one must start on a new
    // line; appended directly, its key would become the tail of this digest and be lost.
    writeDated(ledgerPath(), "|IMG_0001.CR3|4|1714555800\t9f86d08");
    IngestLedger(ledgerPath()).record(file, digest, target);

    EXPECT_EQ(IngestLedger(ledgerPath()).copy(file), target);
}

TEST_F(IngestLedgerTest, ABadLineLeavesTheRestOfTheLedger)
{
    const SourceFile file = cardFile("IMG_0001.CR3");
    const QString target = path("Jobs/IMG_0001.CR3");
    writeDated(target, "data");
    // \xc3 opens a two-byte character that \x28 can't complete, so the first line is not UTF-8.
    // The good line after it ends in CR LF, and the CR must not upset the reading.
    writeDated(ledgerPath(), "\xc3\x28 broken\tline\n" + file.ledgerKey().toUtf8() + "\t" + digest.toUtf8() + "\t"
                          + target.toUtf8() + "\t2026-08-29T14:03:22Z\r\n");
    EXPECT_EQ(IngestLedger(ledgerPath()).copy(file), target);
}

TEST_F(IngestLedgerTest, TwoLedgersAppendingAtOnceKeepEveryLineWhole)
{
    IngestLedger first(ledgerPath());
    IngestLedger second(ledgerPath());
    constexpr int perThread = 100;
    // Threads A and C share one ledger object while B uses another on the same file, so appends
    // meet both within an object and between two. The targets never exist; recording does not need
    // them.
    auto run = [&](IngestLedger *ledger, const QString &prefix) {
        for (int i = 0; i < perThread; ++i)
            ledger->record(cardFile(prefix + QString::number(i)), digest, "/copies/" + prefix + QString::number(i));
    };
    std::thread a(run, &first, QStringLiteral("A"));
    std::thread b(run, &second, QStringLiteral("B"));
    std::thread c(run, &first, QStringLiteral("C"));
    a.join();
    b.join();
    c.join();

    const QHash<QString, QStringList> copies = IngestLedgerFormat::parse(contents(ledgerPath()));
    // 300 different keys were written, so a torn or merged line would change the count or fail one
    // of the lookups below.
    EXPECT_EQ(copies.size(), 3 * perThread);
    for (const char *prefix : {"A", "B", "C"}) {
        for (int i = 0; i < perThread; ++i) {
            const QString name = QString::fromLatin1(prefix) + QString::number(i);
            EXPECT_EQ(copies.value(cardFile(name).ledgerKey()), QStringList{"/copies/" + name});
        }
    }
}

TEST_F(IngestLedgerTest, AnUnwritableLedgerKeepsTheEntryInMemory)
{
    // A read-only mount stops the write even when the tests run as root, which permission bits
    // would not. The copy itself goes to the ordinary temporary folder.
    TmpfsMount support(64 * 1024);
    if (!support.isMounted() || !support.remountReadOnly())
        GTEST_SKIP() << support.reason().toStdString();
    const SourceFile file = cardFile("IMG_0001.CR3");
    const QString target = path("Jobs/IMG_0001.CR3");
    writeDated(target, "data");

    IngestLedger ledger(support.filePath("Ingest ledger.txt"));
    ledger.record(file, digest, target);

    EXPECT_EQ(ledger.copy(file), target);
    EXPECT_FALSE(QFile::exists(support.filePath("Ingest ledger.txt")));
}

TEST(IngestLedger, LivesInTheApplicationSupportFolder)
{
    // Relies on XDG_DATA_HOME being set for the tests; unset, qgetenv gives nothing and the
    // expected path shrinks to /Korvelo/Ingest ledger.txt.
    EXPECT_EQ(IngestLedger::defaultURL(),
              QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Korvelo/Ingest ledger.txt");
}

TEST_F(IngestLedgerTest, ACopyDatedToItsFixedCaptureTimeIsStillKnownAfterARestart)
{
    const SourceFile file = cardFile("IMG_0001.CR3");
    const QString target = path("Jobs/Gala/IMG_0001.CR3");
    writeDated(target, "data");
    IngestLedger ledger(ledgerPath());
    ledger.record(file, digest, target);

    // A camera-clock fix dates the copy an hour and a bit later than the card file.
    const std::int64_t fixed = shotAt + 3725;
    writeDated(target, "data", fixed);
    // The bytes are right, but the time is 3725 seconds away from the card file's, so the copy is
    // refused until the new date is noted.
    EXPECT_FALSE(ledger.copy(file)) << "an undated copy of another time is not the copy";
    ledger.redate(file, target, QDateTime::fromSecsSinceEpoch(fixed, Qt::UTC));

    IngestLedger reopened(ledgerPath());
    for (const IngestLedger *reader : {&ledger, &reopened}) {
        EXPECT_EQ(reader->copy(file), target);
        EXPECT_FALSE(reader->copiedButMissing(file));
    }
    // Written over by another photo of the same size, it stops counting again.
    writeDated(target, "data", shotAt);
    // The noted date has taken the place of the card file's own, so a file dated back to shotAt no
    // longer matches, even with the recorded bytes.
    EXPECT_TRUE(IngestLedger(ledgerPath()).copiedButMissing(file));
}

TEST(IngestLedgerFormat, ADatedLineCarriesTheNewTimeInAFifthField)
{
    const QDateTime recorded(QDate(2026, 8, 29), QTime(14, 3, 22), Qt::UTC);
    const QDateTime dated(QDate(2024, 5, 1), QTime(10, 32, 5, 120), Qt::UTC);
    // The digest may be left empty. The fifth field keeps its 120 milliseconds, while the fourth
    // is cut to whole seconds.
    const QByteArray line = IngestLedgerFormat::line("k", "", "/a", recorded, dated);
    EXPECT_EQ(line, "k\t\t/a\t2026-08-29T14:03:22Z\t2024-05-01T10:32:05.120Z\n");
    // Read by the four-field reader as one more record of the same copy.
    EXPECT_EQ(IngestLedgerFormat::parse(line), (QHash<QString, QStringList>{{"k", {"/a"}}}));

    using Dated = QHash<QString, QHash<QString, QDateTime>>;
    EXPECT_EQ(IngestLedgerFormat::datedCopies(line), (Dated{{"k", {{"/a", dated}}}}));
    // A fifth field that is not a date yields no entry, not even an empty one for its key.
    EXPECT_EQ(IngestLedgerFormat::datedCopies("k\th\t/a\tt\textra\n"), Dated{});
    // With two dates for the same key and path, the later line wins.
    EXPECT_EQ(IngestLedgerFormat::datedCopies(line + "k\t\t/a\tt\t2024-05-02T00:00:00.000Z\n").value("k").value("/a"),
              QDateTime(QDate(2024, 5, 2), QTime(0, 0), Qt::UTC));
}
