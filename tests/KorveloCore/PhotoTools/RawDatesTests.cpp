/*
 * Checks that RawDates changes the time inside RAW files in place and touches nothing else.
 * fields() lists where the date and fraction texts lie, write() overwrites them and returns the
 * time held before, and read() gives the present one. The tests work on temporary copies of camera
 * samples or on small TIFFs built with TiffIfd, and compare the bytes and often the modification
 * time before and after. Refusals and failed writes arrive as RawDates::Failure, which
 * writeFailure() turns into a reason to compare.
 */
#include "KorveloCore/PhotoTools/RawDates.h"

#include "Platform/Files/FileSystemFaults.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TiffIfd.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using TestFiles::contents;
using TestFiles::put;

namespace {

// As long as the dates in the samples, 19 characters, and different from each of them, so a write
// must change bytes.
const QString newDate = QStringLiteral("2024:05:01 10:00:00");

// Includes the nanoseconds, so a time put back in whole seconds only would show. If stat fails,
// the test is marked as failed and a zero time is returned.
timespec modified(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mtim;
}

// GoogleTest's templates can't find this operator: timespec belongs to the global namespace and
// the operator to an unnamed one. Comparisons therefore go into EXPECT_TRUE(a == b), not
// EXPECT_EQ.
bool operator==(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether every byte that differs lies in one of the fields.
bool onlyFieldsDiffer(const QByteArray &before, const QByteArray &after, const QList<RawDates::Field> &fields)
{
    // Also keeps the loop from reading past the end of a shorter result.
    if (before.size() != after.size())
        return false;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]
            && std::none_of(fields.begin(), fields.end(), [&](const RawDates::Field &f) { return i >= f.at && i < f.at + f.length; }))
            return false;
    }
    return true;
}

// Returns nullopt when the write succeeds, and then leaves the sentence as it was. Exceptions of
// another type pass through and fail the test.
std::optional<RawDates::Failure::Reason> writeFailure(const QString &path, const QString &date, const QString &fraction,
                                                      QString *sentence = nullptr)
{
    try {
        RawDates::write(path, date, fraction);
    } catch (const RawDates::Failure &failure) {
        if (sentence)
            *sentence = failure.sentence();
        return failure.reason();
    }
    return std::nullopt;
}

// A little-endian TIFF of one directory holding `ifd`.
QByteArray tiffWith(const TiffIfd &ifd)
{
    // The directory follows the 8-byte header, so it is built for offset 8; the 0 means that no
    // further directory follows.
    return TiffIfd::header() + ifd.bytes(8, 0);
}

} // namespace

// For every TIFF-based RAW and CR3 of the camera samples: the fields hold the dates
// ExifTool lists; a write changes only those bytes, keeps the modification time and reads
// back; writing the camera's time back restores the file.
TEST(RawDates, samplesAreWrittenInTheirDateFieldsAndPutBack)
{
    // cameraTime is date and fraction as write() returns them. A fraction of "0" marks a file
    // without fraction fields, unlike "00" or "21", which are read from the file.
    struct Row
    {
        const char *sample;
        QSet<QString> dates;  // the texts of the date fields, as ExifTool lists them
        const char *cameraTime;
    };
    const Row rows[] = {
        {"CanonRaw.cr2", {"2005:08:03 18:59:18"}, "2005:08:03 18:59:18.0"},
        {"DNG.dng", {"2005:08:03 18:59:18"}, "2005:08:03 18:59:18.0"},
        {"Panasonic.rw2", {"2008:08:06 15:21:56"}, "2008:08:06 15:21:56.0"},
        {"CanonRaw.cr3", {"2018:02:21 12:08:56"}, "2018:02:21 12:08:56.21"},
        // Modified after it was taken: the modification time moves with the capture time.
        {"Nikon.nef", {"2005:08:25 13:09:05", "2004:06:09 16:02:35"}, "2004:06:09 16:02:35.00"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sample);
        QTemporaryDir dir;
        const QString path = ImageFiles::copySample(QString::fromLatin1(row.sample), dir.path());
        const QByteArray before = contents(path);
        const QList<RawDates::Field> fields = RawDates::fields(before, path);
        QSet<QString> dates;
        // Several fields can hold the same text, and the set folds them: even half of the CR2 has
        // three date fields, yet its row lists one text.
        for (const RawDates::Field &field : fields)
            if (field.kind == RawDates::Kind::date)
                dates.insert(RawDates::ascii(before, field.at, field.length));
        EXPECT_EQ(dates, row.dates);

        const timespec stamp = modified(path);
        EXPECT_EQ(RawDates::write(path, newDate, QStringLiteral("52")), QString::fromLatin1(row.cameraTime));
        const QByteArray written = contents(path);
        // Without this, a write that did nothing would pass the next check, as no byte would
        // differ.
        EXPECT_NE(written, before);
        EXPECT_TRUE(onlyFieldsDiffer(before, written, fields));
        EXPECT_TRUE(modified(path) == stamp);
        EXPECT_EQ(RawDates::read(path)->date, newDate);
        EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("ExifIFD:DateTimeOriginal")), newDate);

        const QStringList camera = QString::fromLatin1(row.cameraTime).split(QLatin1Char('.'));
        // A file without fraction fields holds the whole second only.
        const QString held = camera[1] == QStringLiteral("0") ? QStringLiteral("0") : QStringLiteral("52");
        // The write returns the time set before it. For the CR2 the fraction 52 had nowhere to go,
        // so that is 2024:05:01 10:00:00.0; for the NEF, whose fraction is "00", it ends in .52.
        EXPECT_EQ(RawDates::write(path, camera[0], camera[1]), newDate + QLatin1Char('.') + held);
        EXPECT_EQ(contents(path), before);
        EXPECT_TRUE(modified(path) == stamp);
    }
}

// A CR3's movie times move by the shift, its zero times stay, and its time stamps take
// the new time with the hundredths.
TEST(RawDates, aCr3sMovieTimesAndStampsFollowTheDate)
{
    QTemporaryDir dir;
    const QString path = ImageFiles::copySample(QStringLiteral("CanonRaw.cr3"), dir.path());
    // The sample was taken at 12:08:56, so the shift is 108 seconds and the movie times land on
    // 12:10:44 as well. The fraction 5 means five tenths and fills the two-digit fields as 50, not
    // 05.
    RawDates::write(path, QStringLiteral("2018:02:21 12:10:44"), QStringLiteral("5"));
    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("QuickTime:CreateDate")), QStringLiteral("2018:02:21 12:10:44+00:00"));
    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("Track1:MediaModifyDate")), QStringLiteral("2018:02:21 12:10:44+00:00"));
    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("Track4:TimeStamp")), QStringLiteral("2018:02:21 12:10:44.50"));
    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("ExifIFD:SubSecTimeOriginal")), QStringLiteral("50"));
}

// A write that fails part-way puts the old bytes back: the file never holds two times.
TEST(RawDates, aFailedWriteLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = ImageFiles::copySample(QStringLiteral("CanonRaw.cr2"), dir.path());
    const QByteArray before = contents(path);
    const timespec stamp = modified(path);
    int writes = 0;
    {
        // The second in-place write fails with EIO when the first has already gone through, so
        // there is something to undo. Later writes succeed, which lets the old bytes be put back.
        // The scope ends before the locked-file check, so that one meets a real refusal.
        FileSystemFaults::Scope faults({.inPlaceWrite = [&](const QString &) { return ++writes == 2 ? EIO : 0; }});
        EXPECT_EQ(writeFailure(path, newDate, QStringLiteral("52")), RawDates::Failure::Reason::fileFailed);
    }
    EXPECT_GT(writes, 2) << "the old bytes were written back";
    EXPECT_EQ(contents(path), before);
    EXPECT_TRUE(modified(path) == stamp);

    // The immutable flag stops even root from writing, which permission bits wouldn't. Declared
    // after dir, this object is destroyed first, while the file still exists.
    ImmutableFile locked(path);
    if (!locked.isSet())
        GTEST_SKIP() << "chattr +i is refused here";
    EXPECT_EQ(writeFailure(path, newDate, QStringLiteral("52")), RawDates::Failure::Reason::fileFailed);
    EXPECT_EQ(contents(path), before);
}

// What the writer refuses, before a byte is written.
TEST(RawDates, refusalsLeaveTheFileUntouched)
{
    TiffIfd dated;
    dated.setAscii(0x9003, QStringLiteral("2024:05:01 09:58:12"));
    // Built on the dated directory, so the fraction alone is the reason for the refusal.
    TiffIfd blankFraction = dated;
    blankFraction.setAscii(0x9291, QStringLiteral("  "));
    TiffIfd shortFraction = dated;
    shortFraction.setAscii(0x9291, QStringLiteral("5 "));
    TiffIfd undated;
    undated.setAscii(0x010F, QStringLiteral("Camera maker"));
    TiffIfd badDate;
    badDate.setAscii(0x9003, QStringLiteral("2024:05:01 xx:58:12"));

    // A null sentence means that just the reason is checked. The 16-byte file needs its explicit
    // size because it contains NUL bytes. The swapped row replaces the first two bytes with IM,
    // which is neither of the TIFF byte orders II and MM. The thirteenth row has a sound file and
    // a month of 13, so the new time is checked as well as the old fields.
    const struct
    {
        const char *name;
        QByteArray file;
        QString date;
        QString fraction;
        RawDates::Failure::Reason reason;
        const char *sentence;
    } cases[] = {
        {"short", QByteArray("II*\0\x08\0\0\0\0\0\0\0\0\0\0\0", 16), newDate, "52", RawDates::Failure::Reason::unsupported,
         "short: this kind of RAW can't have its time written in (the sidecar has it)"},
        {"swapped", "IM" + tiffWith(dated).mid(2), newDate, "52", RawDates::Failure::Reason::unsupported, nullptr},
        {"undated", tiffWith(undated), newDate, "52", RawDates::Failure::Reason::noDates, "undated: no date fields found"},
        {"thirteenth", tiffWith(dated), "2024:13:01 10:00:00", "00", RawDates::Failure::Reason::unexpected,
         "thirteenth: bad new time 2024:13:01 10:00:00.00, left as it was"},
        {"no fraction", tiffWith(dated), newDate, "", RawDates::Failure::Reason::unexpected, nullptr},
        {"long fraction", tiffWith(dated), newDate, "1234567", RawDates::Failure::Reason::unexpected, nullptr},
        {"blanks", tiffWith(blankFraction), newDate, "52", RawDates::Failure::Reason::unexpected,
         "blanks: a fraction-of-a-second field reads \"  \", left as it was"},
        {"five and a blank", tiffWith(shortFraction), newDate, "52", RawDates::Failure::Reason::unexpected,
         "five and a blank: a new value wouldn't fit, left as it was"},
        {"bad date", tiffWith(badDate), newDate, "52", RawDates::Failure::Reason::unexpected,
         "bad date: a date field reads \"2024:05:01 xx:58:12\", left as it was"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is named after the row because the expected sentences begin with the file's
        // name.
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        put(path, c.file);
        QString sentence;
        EXPECT_EQ(writeFailure(path, c.date, c.fraction, &sentence), c.reason);
        if (c.sentence) {
            EXPECT_EQ(sentence, QString::fromLatin1(c.sentence));
        }
        EXPECT_EQ(contents(path), c.file);
    }
}

// The walks find what the structure says and nothing else: a fraction inside its entry,
// a directory linking back to itself read once, two directories sharing a date one field,
// XMP dates in attribute and element form without their zone.
TEST(RawDates, theWalksFindEachFieldOnce)
{
    TiffIfd exif;
    exif.setAscii(0x9003, QStringLiteral("2024:05:01 09:58:12"));
    exif.setAscii(0x9291, QStringLiteral("52"));
    exif.setAscii(0x9292, QStringLiteral("1234567890"));
    const QByteArray packet = QByteArrayLiteral("<x:xmpmeta><rdf:Description xmp:CreateDate=\"2024-05-01T10:00:00.52+02:00\" "
                                                "exif:DateTimeOriginal='2024-05-01T10:00:00'><photoshop:DateCreated>"
                                                "2024-05-01T10:00:00</photoshop:DateCreated></rdf:Description></x:xmpmeta>");
    TiffIfd ifd0;
    // A placeholder: the entry must exist before length() is taken, since the Exif directory
    // starts right after this one. Setting the real offset later changes the value but not the
    // size.
    ifd0.setLong(0x8769, 0);
    ifd0.setUndefined(0x02BC, packet);
    const quint32 exifAt = 8 + ifd0.length();
    ifd0.setLong(0x8769, exifAt);
    // IFD0 links to itself: read once.
    const QByteArray file = TiffIfd::header() + ifd0.bytes(8, 8) + exif.bytes(exifAt, 0);
    const QList<RawDates::Field> fields = RawDates::fields(file, QStringLiteral("walk.tif"));
    // A list rather than a set, so a field found twice raises the count.
    QStringList found;
    for (const RawDates::Field &field : fields)
        found.append(RawDates::ascii(file, field.at, field.length));
    EXPECT_EQ(found.size(), 4);
    EXPECT_TRUE(found.contains(QStringLiteral("2024:05:01 09:58:12")));
    EXPECT_TRUE(found.contains(QStringLiteral("52")));
    EXPECT_TRUE(found.contains(QStringLiteral("2024-05-01T10:00:00.52")));
    EXPECT_TRUE(found.contains(QStringLiteral("2024-05-01T10:00:00")));
    EXPECT_FALSE(found.contains(QStringLiteral("123456789"))) << "a fraction of count 11 is no field";
}

// Damaged structures are skipped, never read past: what is found lies in the file, and a
// file whose dates can't be reached has none.
TEST(RawDates, damagedStructuresAreSkipped)
{
    const QByteArray cr2 = contents(ImageFiles::sample(QStringLiteral("CanonRaw.cr2")));
    const QByteArray cr3 = contents(ImageFiles::sample(QStringLiteral("CanonRaw.cr3")));
    // The first box begins with its size in four big-endian bytes, of which the low two are enough
    // for a box under 65536 bytes: 00 00 00 18 gives 24. The quint8 casts keep bytes from 0x80 up
    // from turning negative.
    const qint64 ftypEnd = qint64(quint8(cr3[3])) | (qint64(quint8(cr3[2])) << 8);
    TiffIfd subIfds;
    subIfds.setAscii(0x9003, QStringLiteral("2024:05:01 09:58:12"));
    subIfds.setUndefined(0x014A, QByteArray(8, '\xFF')); // two directories far past the end
    TiffIfd looping;
    looping.setAscii(0x0132, QStringLiteral("2024:05:01 09:58:12"));
    looping.setLong(0x8769, 8); // the Exif directory is IFD0 itself

    // Half a CR2 still yields the dates that lie in the first half. With no date in reach,
    // fields() throws noDates instead of returning an empty list. A box of size 0 extends to the
    // end of the file, so the movie behind it can't be reached.
    const struct
    {
        const char *name;
        QByteArray file;
        int dates; // -1: noDates
    } cases[] = {
        {"a CR2 cut short", cr2.first(cr2.size() / 2), 3},
        {"a CR2 cut inside IFD0", cr2.first(64), -1},
        {"SubIFDs outside the file", tiffWith(subIfds), 1},
        {"an Exif directory that is IFD0", tiffWith(looping), 1},
        {"a box of size 0 before the movie", cr3.first(ftypEnd) + QByteArray(8, '\0') + cr3.sliced(ftypEnd), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const QList<RawDates::Field> fields = RawDates::fields(c.file, QStringLiteral("damaged"));
            // A count can't be negative, so a row with -1 passes only through the catch below.
            EXPECT_EQ(std::count_if(fields.begin(), fields.end(), [](const RawDates::Field &f) { return f.kind == RawDates::Kind::date; }), c.dates);
            for (const RawDates::Field &field : fields)
                EXPECT_LE(field.at + field.length, c.file.size());
        } catch (const RawDates::Failure &failure) {
            EXPECT_EQ(c.dates, -1) << failure.sentence().toStdString();
            EXPECT_EQ(failure.reason(), RawDates::Failure::Reason::noDates);
        }
    }
}
