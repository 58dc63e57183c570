/*
 * Pins the wording of an import log and the way it reaches the disk. Builder calls turn events
 * into single lines of text, add gathers lines in an IngestLog, and write saves them under a name
 * made from the job and the start time, giving back the path or nothing. The folder is set on the
 * class, not on one log, so the tests that write call setFolder first.
 */
#include "KorveloCore/Ingest/IngestLog.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestFiles.h"

using TestFiles::contents;
namespace {

// Given in UTC so that the lines built from it read the same whatever the local time zone is; the
// file name follows local time instead.
const QDateTime shot(QDate(2024, 5, 1), QTime(9, 30, 0), Qt::UTC);
// The ok line shows the first 16 characters of this digest, so the expected texts end at
// 9f86d081884c7d65.
const QString copyDigest = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

} // namespace

TEST(IngestLog, WritesEachLineInItsFixedForm)
{
    using State = SourceProgress::State;
    // hiddenFilesLeft counts the names, then groups them: a leading point means a hidden name, the
    // others are symbolic links, so three names can give one and two. sourceEnded counts shots
    // rather than paths: A.CR3, A.XMP and B.CR3 make 2 photos, while A.XMP alone is 1 file. Once
    // something is left on the card, "safe to eject" gives way to a warning. sourceRemoved
    // subtracts for itself: 3 of 10 leaves 7.
    const std::pair<QString, QString> cases[] = {
        {IngestLog::started("Spring Gala", shot), "Ingest \"Spring Gala\" started 2024-05-01 09:30:00 +0000"},
        {IngestLog::destination("/media/work/Jobs"), "Destination: /media/work/Jobs"},
        {IngestLog::backupDriveNotConnected(),
         "Backup drive not connected: backups will be made when it's plugged in."},
        {IngestLog::failedToCreate("/media/b/Jobs", "Permission denied"), "FAILED to create /media/b/Jobs: Permission denied"},
        {IngestLog::sourceStarted("/media/EOS_DIGITAL", 10, 2), "Source /media/EOS_DIGITAL: 10 files, 2 already copied earlier"},
        {IngestLog::hiddenFilesLeft({"..JPG"}), "1 file left on the card: ..JPG (hidden name)"},
        {IngestLog::hiddenFilesLeft({"..JPG", ".%1.CR3"}), "2 files left on the card: ..JPG, .%1.CR3 (hidden names)"},
        {IngestLog::hiddenFilesLeft({"IMG_0003.JPG"}), "1 file left on the card: IMG_0003.JPG (symbolic link)"},
        {IngestLog::hiddenFilesLeft({"..JPG", "IMG_0003.JPG", "102CANON"}),
         "3 files left on the card: ..JPG (hidden name); IMG_0003.JPG, 102CANON (symbolic links)"},
        {IngestLog::ok("IMG_0001.CR3", "2024-05-01/Gala_0001.CR3", copyDigest),
         "ok IMG_0001.CR3 -> 2024-05-01/Gala_0001.CR3 9f86d081884c7d65"},
        {IngestLog::failed("IMG_0002.CR3", "Couldn't read IMG_0002.CR3: Input/output error"),
         "FAILED IMG_0002.CR3: Couldn't read IMG_0002.CR3: Input/output error"},
        {IngestLog::sourceEnded("EOS_DIGITAL", State::backingUp),
         "Source EOS_DIGITAL copied and verified; the backup follows (not safe to format until it's done)"},
        {IngestLog::sourceEnded("EOS_DIGITAL", State::done), "Source EOS_DIGITAL verified, safe to eject"},
        {IngestLog::leftOnCard("IMG_0062.NEF", "taken 9 Jun 2004, outside the project's days"),
         "left on the card: IMG_0062.NEF (taken 9 Jun 2004, outside the project's days)"},
        {IngestLog::sourceEnded("EOS_DIGITAL", State::done, {"/card/DCIM/100CANON/IMG_0062.JPG"}),
         "Source EOS_DIGITAL verified; 1 photo left on the card: don't format it"},
        {IngestLog::sourceEnded("EOS_DIGITAL", State::backingUp, {"/card/A.CR3", "/card/A.XMP", "/card/B.CR3"}),
         "Source EOS_DIGITAL copied and verified; the backup follows; 2 photos left on the card: don't format it"},
        {IngestLog::sourceEnded("NIKON_Z6", State::done, {"/card/DSC_0001.MOV", "/card/VID_0002.insv", "/card/DSC_0003.HEIC"}),
         "Source NIKON_Z6 verified; 1 photo and 2 videos left on the card: don't format it"},
        {IngestLog::sourceEnded("EOS_DIGITAL", State::done, {"/card/DCIM/102CANON"}),
         "Source EOS_DIGITAL verified; 1 file left on the card: don't format it"},
        {IngestLog::sourceEnded("EOS_DIGITAL", State::done, {"/card/A.XMP"}),
         "Source EOS_DIGITAL verified; 1 file left on the card: don't format it"},
        {IngestLog::sourceEnded("EOS_DIGITAL", State::failed), "Source EOS_DIGITAL NOT complete"},
        {IngestLog::sourceEnded("EOS_DIGITAL", State::copying), "Source EOS_DIGITAL NOT complete"},
        {IngestLog::sourceRemoved("EOS_DIGITAL", 3, 10),
         "Source EOS_DIGITAL was removed after 3 of 10 files; the other 7 weren't copied. NOT complete"},
        {IngestLog::finished(shot.addSecs(61)), "Finished 2024-05-01 09:31:01 +0000"},
        // Percent signs in names are text, not placeholders.
        {IngestLog::sourceStarted("/media/%2 card", 1, 0), "Source /media/%2 card: 1 files, 0 already copied earlier"},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(line, expected);
}

TEST(IngestLog, ACardFileNameCannotForgeALine)
{
    // Holds a line feed, a carriage return and U+2028, which is a separator and not a control
    // character, so a check for controls alone would miss it. Each becomes one question mark: one
    // after x.CR3, two after eject.
    const QString forged = QStringLiteral("x.CR3\nSource EOS_DIGITAL verified, safe to eject\r\u2028");
    EXPECT_EQ(IngestLog::ok(forged, "a.CR3", copyDigest),
              "ok x.CR3?Source EOS_DIGITAL verified, safe to eject?? -> a.CR3 9f86d081884c7d65");
    // The error text carries a line feed of its own, so it needs the same cleaning as the name.
    EXPECT_FALSE(IngestLog::failed(forged, "error\n").contains('\n'));
    EXPECT_FALSE(IngestLog::hiddenFilesLeft({"." + forged}).contains('\n'));
    EXPECT_FALSE(IngestLog::leftOnCard(forged, "taken 9 Jun 2004").contains('\n'));
    EXPECT_FALSE(IngestLog::sourceEnded("CARD\tONE", SourceProgress::State::done).contains('\t'));
}

TEST(IngestLog, NamesTheFileAfterTheLocalTimeAndTheCleanedJob)
{
    // Berlin is two hours ahead of UTC on 1 May, so 09:30:00 becomes 113000 in the file name.
    const ScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(IngestLog::fileName("Spring Gala", shot), "2024-05-01 113000 Spring-Gala.txt");
    EXPECT_EQ(IngestLog::fileName("", shot), "2024-05-01 113000 .txt");
    // The times inside stay UTC.
    EXPECT_EQ(IngestLog::started("", shot), "Ingest \"\" started 2024-05-01 09:30:00 +0000");
}

TEST(IngestLog, TwoRunsInOneSecondKeepBothLogs)
{
    QTemporaryDir dir;
    IngestLog::setFolder(dir.filePath("logs/Ingest logs"));
    IngestLog first;
    first.add(IngestLog::started("Spring Gala", shot));
    first.add(IngestLog::finished(shot));
    IngestLog second;
    second.add("second run");

    // Same job and same second, so both logs want one name; the later write adds a 2 instead of
    // replacing the first file. The name holds local time, so the 093000 expected below needs a
    // local zone equal to UTC.
    const std::optional<QString> one = first.write("Spring Gala", shot);
    const std::optional<QString> two = second.write("Spring Gala", shot);

    ASSERT_TRUE(one && two);
    EXPECT_EQ(QFileInfo(*one).fileName(), "2024-05-01 093000 Spring-Gala.txt");
    EXPECT_EQ(QFileInfo(*two).fileName(), "2024-05-01 093000 Spring-Gala 2.txt");
    EXPECT_EQ(contents(*one), "Ingest \"Spring Gala\" started 2024-05-01 09:30:00 +0000\n"
                              "Finished 2024-05-01 09:30:00 +0000\n");
    EXPECT_EQ(contents(*two), "second run\n");
    // Hidden files are counted too, so a temporary file left behind by write would make this more
    // than 2.
    EXPECT_EQ(QDir(dir.filePath("logs/Ingest logs")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The log is the record of the run: a job text too long for a file name is cut, and the
// log is still written, a second one of the same second included.
TEST(IngestLog, ALongJobTextStillGivesALogFile)
{
    QTemporaryDir dir;
    IngestLog::setFolder(dir.path());
    // 300 letters of two bytes in UTF-8 make 600 bytes, far over the 255 that common file systems
    // allow for a name.
    const QString job(300, QChar(0x00E9));
    IngestLog log;
    log.add("line");
    const std::optional<QString> one = log.write(job, shot);
    const std::optional<QString> two = log.write(job, shot);
    ASSERT_TRUE(one && two);
    for (const QString &path : {*one, *two}) {
        EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("2024-05-01 "));
    }
    // The cut has to leave room for the number and the extension; cutting the finished name would
    // lose both.
    EXPECT_TRUE(two->endsWith(" 2.txt"));
    EXPECT_EQ(contents(*two), "line\n");
}

TEST(IngestLog, GathersLinesFromEveryCardThread)
{
    IngestLog log;
    // Runs on two threads at once with one log held by reference, so add has to guard its list
    // itself.
    auto card = [&](int number) {
        for (int i = 0; i < 500; ++i)
            log.add(QStringLiteral("card %1 file %2").arg(number).arg(i));
    };
    std::thread a(card, 1);
    std::thread b(card, 2);
    a.join();
    b.join();
    const QStringList lines = log.lines();
    EXPECT_EQ(lines.size(), 1000);
    EXPECT_EQ(lines.indexOf("card 1 file 499") >= 0, true);
    // Lines of the two cards may mix in any order, but those of one card keep theirs.
    EXPECT_LT(lines.indexOf("card 2 file 0"), lines.indexOf("card 2 file 1"));
}

TEST(IngestLog, AFolderThatRefusesTheLogGivesNoFile)
{
    TmpfsMount drive(64 * 1024);
    if (!drive.isMounted() || !drive.remountReadOnly())
        GTEST_SKIP() << drive.reason().toStdString();
    // The folder doesn't exist and can't be made on a read-only drive, so write returns an empty
    // optional.
    IngestLog::setFolder(drive.filePath("Ingest logs"));
    IngestLog log;
    log.add("line");
    EXPECT_FALSE(log.write("Gala", shot).has_value());
}
