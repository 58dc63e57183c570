/*
 * Checks the facts that PhotoInfo::read gathers from photos and recordings. Most tests write a
 * small file into a temporary directory of their own, shape its tags with exiv2 or its streams
 * with ffmpeg, read it back and compare with fixed values. Others read real camera samples, in one
 * case with ExifTool as the reference. Exif times carry no zone, so expected capture times are
 * built in the system's zone and the tests hold wherever they run; movie times are in UTC.
 */
#include "KorveloCore/Metadata/PhotoInfo.h"

#include "KorveloCore/Metadata/Tools.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/MovieBoxes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <future>

namespace {

// Gives the time in Exif's own spelling, such as 2024:05:18 14:03:07, so it can be compared with
// the raw tag text. The step to the system's zone undoes the reading, which takes Exif times as
// local wall-clock time.
QString localExifText(const QDateTime &time)
{
    return time.toTimeZone(QTimeZone::systemTimeZone()).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

// Compares an optional number with ExifTool's answer. A tag missing from the JSON is not a double,
// and then ours must be empty too. The tolerance is relative: for a shutter of 0.004 s it is 4e-9,
// and for an answer of 0 the values must match exactly.
void expectNear(std::optional<double> ours, const QJsonValue &theirs, const char *what)
{
    SCOPED_TRACE(what);
    if (!theirs.isDouble()) {
        EXPECT_FALSE(ours);
        return;
    }
    // Guards the dereference below; a failed ASSERT leaves only this helper, and the caller goes
    // on to its next fact.
    ASSERT_TRUE(ours);
    EXPECT_NEAR(*ours, theirs.toDouble(), std::abs(theirs.toDouble()) * 1e-6);
}

// A small JPEG whose Exif the exiv2 tool shaped with `commands`.
QString jpegWith(const QTemporaryDir &dir, const QString &name, const QStringList &commands)
{
    const QString path = ImageFiles::writeJpeg(dir.filePath(name), QSize(40, 30));
    // EXPECT rather than ASSERT, which gtest allows only in functions returning void. The path is
    // therefore returned even when exiv2 failed, and the caller's own checks then run on the
    // untagged picture.
    EXPECT_TRUE(ImageFiles::exiv2Modify(path, commands));
    return path;
}

} // namespace

// The capture facts agree with an independent reader on real camera files.
TEST(PhotoInfo, AgreesWithExifTool)
{
    const QStringList names{"Canon.jpg",    "CanonRaw.cr3", "CanonRaw.cr2",    "Nikon.nef",  "GPS.jpg",
                            "Sony.jpg",     "FujiFilm.raf", "DNG.dng",         "Pentax.jpg", "Olympus.jpg",
                            "ExifTool.jpg", "NikonD70.jpg", "Canon1DmkIII.jpg"};
    QStringList paths;
    for (const QString &name : names)
        paths.append(ImageFiles::sample(name));
    // One ExifTool run reads all the samples, and its answers are matched to the names by
    // position. Most tags are asked for with their group, so that a namesake in another block
    // cannot answer, but are looked up below without it.
    const QList<QJsonObject> theirs = ImageFiles::exiftoolRead(
        paths, {"ExifIFD:DateTimeOriginal", "ExifIFD:SubSecTimeOriginal", "IFD0:Make", "IFD0:Model",
                "ExifIFD:ExposureTime", "ExifIFD:FNumber",
                "ExifIFD:ISO", "ExifIFD:FocalLength", "IFD0:Orientation", "ExifIFD:LensModel", "GPSLatitude",
                "GPSLongitude"});
    // Must stop the test on a mismatch, since the loop indexes both lists alike.
    ASSERT_EQ(theirs.size(), names.size());

    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const PhotoInfo ours = PhotoInfo::read(paths[i]);
        const QJsonObject &tool = theirs[i];
        // The date is dereferenced in the next check, so a sample without one ends the whole test,
        // not just its own turn.
        ASSERT_TRUE(ours.captureDate);
        EXPECT_EQ(localExifText(*ours.captureDate), tool["DateTimeOriginal"].toString());
        if (tool.contains("SubSecTimeOriginal")) {
            // Compared as whole numbers, because a JSON number does not keep the leading zeros
            // that the tag's text may have.
            EXPECT_EQ(ours.subsecond->toInt(), tool["SubSecTimeOriginal"].toVariant().toInt());
        }
        // Make and model are trimmed by the reader, so ExifTool's text is trimmed as well; the
        // lens name is compared as it stands.
        EXPECT_EQ(ours.make, tool["Make"].toString().trimmed());
        EXPECT_EQ(ours.model, tool["Model"].toString().trimmed());
        if (tool.contains("LensModel")) {
            EXPECT_EQ(ours.lens, tool["LensModel"].toString());
        }
        expectNear(ours.exposure.shutter, tool["ExposureTime"], "shutter");
        expectNear(ours.exposure.aperture, tool["FNumber"], "aperture");
        expectNear(ours.focalLength, tool["FocalLength"], "focal length");
        // Checked only where ExifTool gives a single number; a tag that is absent or holds other
        // JSON is passed over.
        if (tool["ISO"].isDouble()) {
            EXPECT_EQ(ours.exposure.iso, qint64(tool["ISO"].toDouble()));
        }
        // Only the pure turns have an angle: orientation 6 gives "90" and 8 gives "270". Mirrored
        // orientations and a missing tag, which reads as 0, fall back to "0".
        const QMap<int, QString> rotations{{1, "0"}, {3, "180"}, {6, "90"}, {8, "270"}};
        EXPECT_EQ(ours.extra.value("rotation"), rotations.value(tool["Orientation"].toInt(), "0"));
        if (tool["GPSLatitude"].isDouble()) {
            // The position is kept as text with six decimals, so rounding alone can put it up to
            // 0.0000005 degrees off.
            EXPECT_NEAR(ours.extra.value("latitude").toDouble(), tool["GPSLatitude"].toDouble(), 1e-6);
            EXPECT_NEAR(ours.extra.value("longitude").toDouble(), tool["GPSLongitude"].toDouble(), 1e-6);
        }
    }
}

TEST(PhotoInfo, ReadsCaptureTimeAsLocalWallClockWithSubseconds)
{
    QTemporaryDir dir;
    // The 2001 date is a decoy: Exif.Image.DateTime must not be taken for the capture time when
    // DateTimeOriginal is there.
    const QString path = jpegWith(dir, "a.jpg",
                                  {"set Exif.Photo.DateTimeOriginal 2024:05:18 14:03:07",
                                   "set Exif.Photo.SubSecTimeOriginal 45",
                                   "set Exif.Image.DateTime 2001:01:01 00:00:00"});
    const PhotoInfo info = PhotoInfo::read(path);
    const QDateTime expected(QDate(2024, 5, 18), QTime(14, 3, 7), QTimeZone::systemTimeZone());
    EXPECT_EQ(info.captureDate, expected);
    EXPECT_EQ(info.subsecond, QStringLiteral("45"));
    // The subsecond text holds the digits after the decimal point, so "45" is 0.45 s, or 450 ms,
    // and not 45 ms.
    EXPECT_EQ(info.preciseCapture(), expected.addMSecs(450));
    EXPECT_EQ(info.fileSize, QFileInfo(path).size());
    EXPECT_EQ(info.modified, QFileInfo(path).lastModified().toUTC());
    EXPECT_EQ(info.width, 40);
    EXPECT_EQ(info.height, 30);
}

TEST(PhotoInfo, SubsecondsAddToTheCaptureTime)
{
    PhotoInfo info;
    // Without a capture date there is no precise time, whether or not a subsecond is set.
    EXPECT_FALSE(info.preciseCapture());
    info.subsecond = QStringLiteral("45");
    EXPECT_FALSE(info.preciseCapture());

    const QDateTime taken(QDate(2024, 5, 18), QTime(14, 3, 7), Qt::UTC);
    info.captureDate = taken;
    // Leading zeros count: "45" adds 450 ms, "045" only 45. Spaces around the digits are ignored,
    // and text that is no number, or empty, adds nothing but must not lose the capture time.
    const struct
    {
        const char *subsecond;
        int milliseconds;
    } rows[] = {{"45", 450}, {"045", 45}, {" 5 ", 500}, {"x", 0}, {"", 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.subsecond);
        info.subsecond = QString::fromUtf8(row.subsecond);
        EXPECT_EQ(info.preciseCapture(), taken.addMSecs(row.milliseconds));
    }
    info.subsecond.reset();
    EXPECT_EQ(info.preciseCapture(), taken);
}

TEST(PhotoInfo, FactsAndTheirTexts)
{
    QTemporaryDir dir;
    // Packs normal, blank and out-of-range values into one file. Orientation 5 is mirrored and so
    // gives rotation "0"; bit 0 of Flash tells whether it fired, and 16 has it clear;
    // ExposureProgram 9 lies past the table and takes its last name. Latitude is 51 + 30/60 =
    // 51.5, negative for S, and longitude is 7/60 + 30/3600 = 0.125.
    const QString path = jpegWith(
        dir, "b.jpg",
        {"set Exif.Image.Make Ascii \"  Sony  \"", "set Exif.Image.Model Ascii \"ilce-7M3\"",
         "set Exif.Image.Software Ascii \"Ver 2.0\"", "set Exif.Image.Artist Ascii \"   \"",
         "set Exif.Image.Orientation 5", "set Exif.Image.XResolution 300/1",
         "set Exif.Photo.DateTimeOriginal 2024:13:40 99:00:00", "set Exif.Photo.ExposureProgram SShort 9",
         "set Exif.Photo.Flash 16", "set Exif.Photo.MeteringMode 255", "set Exif.Photo.WhiteBalance 1",
         "set Exif.Photo.ExposureBiasValue SRational -2/3", "set Exif.Photo.ISOSpeedRatings Short 100 200",
         "set Exif.Photo.FocalLengthIn35mmFilm 50", "set Exif.Photo.LightSource 4",
         "set Exif.Photo.ExposureTime 1/250", "set Exif.Photo.FNumber 28/10",
         "set Exif.GPSInfo.GPSLatitude 51/1 30/1 0/1", "set Exif.GPSInfo.GPSLatitudeRef S",
         "set Exif.GPSInfo.GPSLongitude 0/1 7/1 30/1", "set Exif.GPSInfo.GPSLongitudeRef E",
         "set Exif.GPSInfo.GPSAltitude 1234/10", "set Exif.GPSInfo.GPSTimeStamp 14/1 3/1 7/1"});
    const PhotoInfo info = PhotoInfo::read(path);
    EXPECT_EQ(info.make, QStringLiteral("Sony"));
    EXPECT_EQ(info.firmware, QStringLiteral("Ver 2.0"));
    // The model test is case-sensitive: a lower-case Sony name asks no maker note.
    EXPECT_EQ(info.serial, QString());
    // Month 13 and hour 99 make no valid time, so the date stays empty instead of rolling over
    // into the next year.
    EXPECT_FALSE(info.captureDate);
    // Of several ISO values the first becomes the exposure's number; the full list is kept as text
    // under "isox".
    EXPECT_EQ(info.exposure.iso, 100);
    EXPECT_EQ(info.exposure.shutterText(), QStringLiteral("1/250 s"));
    EXPECT_EQ(info.exposure.apertureText(), QStringLiteral("f/2.8"));
    // The file holds only the 35 mm equivalent, which goes to "lens35" and must not pass for the
    // real focal length.
    EXPECT_FALSE(info.exposure.focalLength);
    EXPECT_FALSE(info.exposure.camera);

    const QMap<QString, QString> expected{
        {"software", "Ver 2.0"},   {"rotation", "0"},         {"resolution", "300"},
        {"program", "Landscape"},  {"flash", "Did not fire"}, {"meteringmode", "Other"},
        {"whitebalance", "Manual"}, {"comp", "-0.7"},          {"isox", "100 200"},
        {"lens35", "50 mm"},       {"lightsource", "4"},      {"latitude", "-51.500000"},
        {"longitude", "0.125000"}, {"altitude", "123.4 m"},   {"gpstime", "14:03:07"},
    };
    // Comparing the whole map also catches keys that should not be there: the Artist tag holds
    // only blanks and must leave no entry.
    EXPECT_EQ(info.extra, expected);
}

TEST(PhotoInfo, TableEdges)
{
    QTemporaryDir dir;
    // One tag per file, so no other tag can influence the result. ExposureProgram -3 lies below
    // the table and takes its first name, just as 9 takes the last in the test above. Flash 25 has
    // bit 0 set, so it fired. A positive exposure compensation is written with its plus sign.
    const struct
    {
        const char *command;
        const char *key;
        const char *value;
    } rows[] = {
        {"set Exif.Photo.ExposureProgram SShort -3", "program", "Not defined"},
        {"set Exif.Photo.ExposureProgram 3", "program", "Aperture priority"},
        {"set Exif.Photo.Flash 25", "flash", "Fired"},
        {"set Exif.Photo.MeteringMode 5", "meteringmode", "Matrix"},
        {"set Exif.Photo.WhiteBalance 0", "whitebalance", "Auto"},
        {"set Exif.Image.Orientation 6", "rotation", "90"},
        {"set Exif.Image.Orientation 8", "rotation", "270"},
        {"set Exif.Photo.ExposureBiasValue SRational 7/10", "comp", "+0.7"},
        {"set Exif.Photo.CameraOwnerName Ascii \" Ann \"", "owner", "Ann"},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.command);
        const PhotoInfo info = PhotoInfo::read(jpegWith(dir, QStringLiteral("t%1.jpg").arg(n++), {row.command}));
        EXPECT_EQ(info.extra.value(row.key), QString::fromUtf8(row.value));
    }
}

TEST(PhotoInfo, FilesWithoutFacts)
{
    QTemporaryDir dir;
    // A missing file is no error for the reader: it gives back empty facts, and the unset
    // modification time tells it from a file that exists but is empty.
    const PhotoInfo missing = PhotoInfo::read(dir.filePath("missing.jpg"));
    EXPECT_EQ(missing.fileSize, 0);
    EXPECT_FALSE(missing.modified);
    EXPECT_FALSE(missing.captureDate);
    EXPECT_TRUE(missing.extra.isEmpty());

    // Not an image: only what the file system knows.
    QFile text(dir.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello, not a picture");
    text.close();
    // The name ends in .jpg but the content is text, so the size and modification time are still
    // filled in while the picture facts keep their defaults.
    const PhotoInfo notImage = PhotoInfo::read(text.fileName());
    EXPECT_EQ(notImage.fileSize, 20);
    EXPECT_TRUE(notImage.modified);
    EXPECT_EQ(notImage.width, 0);
    EXPECT_TRUE(notImage.make.isEmpty());

    // A picture without Exif and without GPS has neither date nor position.
    const PhotoInfo plain = PhotoInfo::read(ImageFiles::writeJpeg(dir.filePath("plain.jpg"), QSize(20, 10)));
    EXPECT_EQ(plain.width, 20);
    EXPECT_FALSE(plain.extra.contains("latitude"));
    EXPECT_FALSE(plain.captureDate);
}

// A position only the file's own XMP holds, as Set GPS Coordinates writes it into a JPEG,
// is the photo's position too.
TEST(PhotoInfo, PositionFromTheFilesOwnXmp)
{
    QTemporaryDir dir;
    const QString jpeg = ImageFiles::writeJpeg(dir.filePath("placed.jpg"), QSize(20, 10));
    Tools::setGPS(Photo(jpeg), 51.4545, -2.5879, std::nullopt, std::nullopt);
    const PhotoInfo placed = PhotoInfo::read(jpeg);
    // XMP positions come out in the same form as those from Exif: signed degrees with six
    // decimals, where a minus stands for south or west. Users of the map need not know which block
    // a position came from.
    EXPECT_EQ(placed.extra.value("latitude"), QStringLiteral("51.454500"));
    EXPECT_EQ(placed.extra.value("longitude"), QStringLiteral("-2.587900"));
}

TEST(PhotoInfo, SerialAndOwnerFromMakerNotes)
{
    const PhotoInfo canon = PhotoInfo::read(ImageFiles::sample("Canon.jpg"));
    EXPECT_EQ(canon.serial, QStringLiteral("560018150"));
    // The owner goes under the same key as the Exif CameraOwnerName tag, so the two sources look
    // alike to callers.
    EXPECT_EQ(canon.extra.value("owner"), QStringLiteral("Phil Harvey"));
    const PhotoInfo cr3 = PhotoInfo::read(ImageFiles::sample("CanonRaw.cr3"));
    EXPECT_EQ(cr3.serial, QStringLiteral("613040000565"));
    EXPECT_EQ(cr3.subsecond, QStringLiteral("21"));
    // The size LibRaw renders the EOS M50's sensor at, a few pixels past the camera's JPEG.
    EXPECT_EQ(cr3.width, 6024);
}

TEST(PhotoInfo, RecordingsNeverHaveTheirImagePropertiesRead)
{
    QTemporaryDir dir;
    // An image reader can open this QuickTime movie; its facts must not come from there.
    const QString movie = ImageFiles::copySample("QuickTime.mov", dir.path());
    const PhotoInfo info = PhotoInfo::read(movie);
    EXPECT_EQ(info.fileSize, QFileInfo(movie).size());
    EXPECT_TRUE(info.make.isEmpty());
    EXPECT_EQ(info.width, 320); // the clip's own size, from the video reader
    EXPECT_EQ(info.extra.value("duration"), "0:05");
    EXPECT_FALSE(info.extra.contains("projection"));

    // The files hold nothing but 64 zero bytes, so whatever is reported here can come only from
    // the name. The .insv and .lrv names give both maker and projection, .osv gives the projection
    // alone, and a plain MP4 gives neither.
    const struct
    {
        const char *name;
        const char *make;
        bool projection;
    } rows[] = {
        {"VID_20240101_120000_00_001.insv", "Insta360", true},
        {"LRV_20240101_120000_01_001.lrv", "Insta360", true},
        {"R0010012.osv", "", true},
        {"clip.MP4", "", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QFile file(dir.filePath(row.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, '\0'));
        file.close();
        const PhotoInfo recording = PhotoInfo::read(file.fileName());
        EXPECT_EQ(recording.make, QString::fromLatin1(row.make));
        EXPECT_EQ(recording.model, QString::fromLatin1(row.make)); // no model recorded: the maker's name
        // A missing key yields a null QString, which compares equal to "", so the last row checks
        // that no projection is reported.
        EXPECT_EQ(recording.extra.value("projection"), row.projection ? "360" : "");
    }
}

TEST(PhotoInfo, SerialOfEveryMakerThatWritesOne)
{
    QTemporaryDir dir;
    const QString xmpOnly = ImageFiles::writeJpeg(dir.filePath("xmp.jpg"), QSize(20, 10));
    // This file has no maker note or Exif serial, which leaves XMP as the only place to find one.
    ASSERT_TRUE(ImageFiles::exiv2Modify(xmpOnly, {QStringLiteral("set Xmp.aux.SerialNumber 4711")}));
    // Serials are compared as text, not numbers: the leading zeros of 012345678 and 02000019 must
    // survive, and one Olympus serial begins with a letter.
    const struct
    {
        QString path;
        QString serial;
    } cases[] = {
        {ImageFiles::sample("DNG.dng"), QStringLiteral("012345678")}, // the DNG tag before the Canon maker note's
        {ImageFiles::sample("Nikon.nef"), QStringLiteral("12345678")},
        {ImageFiles::sample("NikonD2Hs.jpg"), QStringLiteral("3001006")},
        {ImageFiles::sample("Olympus2.jpg"), QStringLiteral("C90500055")},
        {ImageFiles::sample("OlympusE1.jpg"), QStringLiteral("143008611")}, // from the Equipment bytes of the older maker note
        {ImageFiles::sample("Sigma.jpg"), QStringLiteral("02000019")},
        {ImageFiles::sample("CanonRaw.crw"), QStringLiteral("560018150")}, // one number, as in the camera's JPEGs
        {xmpOnly, QStringLiteral("4711")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(PhotoInfo::read(c.path).serial, c.serial);
    }
}

// Editors and scanners leave the Exif sub-IFD out and keep the capture time elsewhere:
// it is taken from IFD0, then XMP, then the legacy IPTC block, the first that reads.
TEST(PhotoInfo, CaptureTimeFallsBackThroughIfd0XmpAndIptc)
{
    QTemporaryDir dir;
    // The sources carry different dates, 1 January at 01:01:01, 2 February at 02:02:02 and so on,
    // so the time that comes back tells which of them was used.
    const QString exifIfd = QStringLiteral("set Exif.Photo.DateTimeOriginal 2024:01:01 01:01:01");
    const QString ifd0 = QStringLiteral("set Exif.Image.DateTimeOriginal 2024:02:02 02:02:02");
    const QString xmpOriginal = QStringLiteral("set Xmp.exif.DateTimeOriginal 2024-03-03T03:03:03.45+02:00");
    const QString xmpCreated = QStringLiteral("set Xmp.photoshop.DateCreated 2024-04-04T04:04:04Z");
    const QString iptcDate = QStringLiteral("set Iptc.Application2.DateCreated 2024-05-05");
    const QString iptcTime = QStringLiteral("set Iptc.Application2.TimeCreated 05:05:05-07:00");
    // The first rows take sources away from the top of the order, so the next one has to step in.
    // A tag that is present but blank counts as unread and lets the search go on. A date without a
    // time means midnight, while a year alone is too little to give a date.
    const struct
    {
        const char *name;
        QStringList commands;
        QDateTime expected; // local wall-clock time; null for none
        const char *subsecond;
    } rows[] = {
        {"exif-ifd-first", {exifIfd, ifd0, xmpOriginal, xmpCreated, iptcDate, iptcTime},
         QDateTime(QDate(2024, 1, 1), QTime(1, 1, 1)), nullptr},
        {"ifd0-before-xmp", {ifd0, xmpOriginal, xmpCreated, iptcDate}, QDateTime(QDate(2024, 2, 2), QTime(2, 2, 2)), nullptr},
        {"blank-exif-ifd-falls-through",
         {QStringLiteral("set Exif.Photo.DateTimeOriginal \"    :  :     :  :  \""), ifd0},
         QDateTime(QDate(2024, 2, 2), QTime(2, 2, 2)), nullptr},
        // The zone is not applied: Exif times are read as wall-clock times too.
        {"xmp-original-before-created", {xmpOriginal, xmpCreated, iptcDate, iptcTime},
         QDateTime(QDate(2024, 3, 3), QTime(3, 3, 3)), "45"},
        {"xmp-created-before-iptc", {xmpCreated, iptcDate, iptcTime}, QDateTime(QDate(2024, 4, 4), QTime(4, 4, 4)), nullptr},
        {"iptc-date-and-time", {iptcDate, iptcTime}, QDateTime(QDate(2024, 5, 5), QTime(5, 5, 5)), nullptr},
        {"iptc-date-alone", {iptcDate}, QDateTime(QDate(2024, 5, 5), QTime(0, 0)), nullptr},
        {"xmp-date-alone", {QStringLiteral("set Xmp.photoshop.DateCreated 2024-06-06")}, QDateTime(QDate(2024, 6, 6), QTime(0, 0)),
         nullptr},
        {"xmp-year-alone-is-no-time", {QStringLiteral("set Xmp.photoshop.DateCreated 2024")}, QDateTime(), nullptr},
        {"xmp-not-a-date", {QStringLiteral("set Xmp.exif.DateTimeOriginal yesterday")}, QDateTime(), nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const PhotoInfo info = PhotoInfo::read(jpegWith(dir, QString::fromLatin1(row.name) + ".jpg", row.commands));
        // Moves on to the next row instead of returning, so that rows after one without a date are
        // still checked.
        if (row.expected.isNull()) {
            EXPECT_FALSE(info.captureDate);
            continue;
        }
        const QDateTime expected(row.expected.date(), row.expected.time(), QTimeZone::systemTimeZone());
        EXPECT_EQ(info.captureDate, expected);
        // A null pointer means the subsecond must be unset, not merely empty. It also has to come
        // from the source that gave the date: in "ifd0-before-xmp" the XMP time has .45, yet none
        // is expected because IFD0 won.
        EXPECT_EQ(info.subsecond, row.subsecond ? std::optional<QString>(QString::fromLatin1(row.subsecond)) : std::nullopt);
    }
}

TEST(PhotoInfo, MakeAndModelFallBackToXmp)
{
    QTemporaryDir dir;
    // The blanks around the XMP make are trimmed, as they are for Exif.
    const QString xmpOnly = jpegWith(dir, "xmp.jpg", {"set Xmp.tiff.Make \" Leica \"", "set Xmp.tiff.Model \"Q2\""});
    const PhotoInfo fromXmp = PhotoInfo::read(xmpOnly);
    EXPECT_EQ(fromXmp.make, QStringLiteral("Leica"));
    EXPECT_EQ(fromXmp.model, QStringLiteral("Q2"));

    // With both blocks filled in, Exif wins for make and for model, so the XMP names must not show
    // through.
    const QString both = jpegWith(dir, "both.jpg",
                                  {"set Exif.Image.Make Canon", "set Exif.Image.Model \"Canon EOS R5\"",
                                   "set Xmp.tiff.Make Leica", "set Xmp.tiff.Model Q2"});
    const PhotoInfo fromExif = PhotoInfo::read(both);
    EXPECT_EQ(fromExif.make, QStringLiteral("Canon"));
    EXPECT_EQ(fromExif.model, QStringLiteral("Canon EOS R5"));
}

// Exported PNG and WebP files rarely carry Exif; their XMP dates them.
TEST(PhotoInfo, PngAndWebPAreDatedFromTheirXmp)
{
    QTemporaryDir dir;
    for (const char *name : {"export.png", "export.webp"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // QImage picks the format from the suffix, and saving fails where Qt has no plugin to
        // write WebP. The check reports that here rather than as a puzzling exiv2 error.
        ASSERT_TRUE(picture.save(path));
        ASSERT_TRUE(ImageFiles::exiv2Modify(path, {"set Xmp.exif.DateTimeOriginal 2024-03-03T03:03:03.5",
                                                   "set Xmp.tiff.Model Q2"}));
        const PhotoInfo info = PhotoInfo::read(path);
        // The fraction .5 of the XMP time has to arrive as 500 ms, by the same rule as Exif
        // subseconds.
        EXPECT_EQ(info.preciseCapture(), QDateTime(QDate(2024, 3, 3), QTime(3, 3, 3, 500), QTimeZone::systemTimeZone()));
        EXPECT_EQ(info.model, QStringLiteral("Q2"));
    }
}

TEST(PhotoInfo, ClipFacts)
{
    QTemporaryDir dir;
    // Makes a plain white clip at two frames a second, which keeps encoding quick while lengths in
    // half seconds still come out exact: 1.5 s is 3 frames and 2.5 s is 5.
    const auto clip = [&](const QString &name, QSize size, double seconds) {
        const QString path = dir.filePath(name);
        TestVideos::ffmpeg(QStringList{"-f", "lavfi", "-i", QStringLiteral("color=c=white:s=%1x%2:r=2:d=%3").arg(size.width()).arg(size.height()).arg(seconds),
                                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
        return path;
    };
    const QString portrait = clip("portrait.mov", {1920, 1080}, 1.5);
    const QString turned = dir.filePath("turned.mov");
    // Copies the stream as it is and adds only a rotation and a creation time. The stored frames
    // stay 1920x1080, so the reader has to apply the quarter turn itself to report 1080x1920.
    TestVideos::ffmpeg({"-i", portrait, "-c", "copy", "-metadata:s:v:0", "rotate=90", "-metadata", "creation_time=2024-05-12T10:15:00Z", turned});
    const QString theta = clip("R0010012.MP4", {3840, 1920}, 2.5);
    // Edits the finished file, so it has to follow the ffmpeg run. The clip now has a 2:1 frame
    // and an RMKN entry in its user data, and is expected to read as a RICOH THETA panorama.
    MovieBoxes::addUserData(theta, "RMKN", QByteArray(16, 'r'));

    // Reads on another thread to show that clip facts do not depend on the thread the test runs
    // on. Waiting with get() keeps the captured locals alive until the read is done.
    const PhotoInfo upright = std::async(std::launch::async, [&] { return PhotoInfo::read(turned); }).get();
    EXPECT_EQ(std::pair(upright.width, upright.height), std::pair(qint64(1080), qint64(1920)));
    // Unlike Exif times, a movie's creation time is a moment in UTC, so the expected value is
    // built in UTC and not in the system's zone.
    EXPECT_EQ(upright.captureDate, QDateTime(QDate(2024, 5, 12), QTime(10, 15), QTimeZone::utc()));
    EXPECT_EQ(upright.extra.value("duration"), "0:02");
    EXPECT_FALSE(upright.extra.contains("projection"));

    const PhotoInfo panorama = std::async(std::launch::async, [&] { return PhotoInfo::read(theta); }).get();
    EXPECT_EQ(panorama.make, "RICOH");
    EXPECT_EQ(panorama.model, "RICOH THETA");
    // Half seconds round up: 1.5 s gave "0:02" above and 2.5 s gives "0:03", which rounding halves
    // to the even number would make "0:02".
    EXPECT_EQ(panorama.extra.value("duration"), "0:03");
    EXPECT_EQ(panorama.extra.value("projection"), "360");
}

namespace {

// `sample` copied into `dir` under `name`, with `cut` bytes taken off its end and `padding`
// zero bytes added after what is left.
QString reshapedSample(const QTemporaryDir &dir, const char *sample, const QString &name, qsizetype cut, qsizetype padding)
{
    QByteArray bytes = TestFiles::contents(ImageFiles::sample(QString::fromLatin1(sample)));
    // The cut has to come first, or it would take off the zeros just added instead of the sample's
    // own end. With both counts 0 the result is a plain copy.
    bytes.chop(cut);
    bytes.append(QByteArray(padding, '\0'));
    const QString path = dir.filePath(name);
    TestFiles::put(path, bytes);
    return path;
}

// Leaves out the file size and modification time, which belong to the file on disk and differ
// between copies with the same picture facts.
void expectSameFacts(const PhotoInfo &ours, const PhotoInfo &expected)
{
    EXPECT_EQ(ours.captureDate, expected.captureDate);
    EXPECT_EQ(ours.subsecond, expected.subsecond);
    EXPECT_EQ(ours.make, expected.make);
    EXPECT_EQ(ours.model, expected.model);
    EXPECT_EQ(ours.serial, expected.serial);
    EXPECT_EQ(ours.lens, expected.lens);
    EXPECT_EQ(ours.firmware, expected.firmware);
    EXPECT_EQ(ours.focalLength, expected.focalLength);
    EXPECT_EQ(ours.exposure, expected.exposure);
    EXPECT_EQ(ours.width, expected.width);
    EXPECT_EQ(ours.height, expected.height);
    EXPECT_EQ(ours.extra, expected.extra);
}

} // namespace

// Small files are read whole into memory, larger ones only in part: both give the same
// facts. (Formats that are found from the file's end, like CRW, are left out: bytes added
// after the end are no longer the end to them.)
TEST(PhotoInfo, FactsDoNotDependOnTheFilesLength)
{
    const char *samples[] = {"CanonRaw.cr2", "Nikon.nef", "Panasonic.rw2", "DNG.dng", "ExifTool.tif",
                             "Canon.jpg",    "Sony.jpg",  "Olympus2.jpg"};
    // Past any head read whole, and then some.
    constexpr qsizetype padding = 200 * 1024;
    QTemporaryDir dir;
    for (const char *sample : samples) {
        SCOPED_TRACE(sample);
        const QString extension = QFileInfo(QString::fromLatin1(sample)).suffix();
        const PhotoInfo facts = PhotoInfo::read(reshapedSample(dir, sample, QStringLiteral("whole.") + extension, 0, 0));
        // Two readings that both found nothing would agree as well, so the reference must hold
        // real facts before the padded copy is compared with it.
        ASSERT_FALSE(facts.make.isEmpty());
        const PhotoInfo padded = PhotoInfo::read(reshapedSample(dir, sample, QStringLiteral("padded.") + extension, 0, padding));
        expectSameFacts(padded, facts);
        // The size must still be that of the whole file, 204800 bytes more, even if the reader
        // looked at only part of it.
        EXPECT_EQ(padded.fileSize, facts.fileSize + padding);
    }
}

// A RAW file cut short, its maker note and picture past the end: what lies before the cut
// is read (values as ExifTool reads them from the same bytes).
TEST(PhotoInfo, FileCutShortKeepsWhatLiesBeforeTheCut)
{
    QTemporaryDir dir;
    // Takes 4362 bytes off the end of the 8724-byte sample, exactly half; the size check below
    // would fail if the sample ever changed length.
    const QString cut = reshapedSample(dir, "CanonRaw.cr2", QStringLiteral("cut.cr2"), 8724 - 4362, 0);
    const PhotoInfo facts = PhotoInfo::read(cut);
    EXPECT_EQ(facts.fileSize, 4362);
    EXPECT_EQ(facts.make, QStringLiteral("Canon"));
    EXPECT_EQ(facts.model, QStringLiteral("Canon EOS 350D DIGITAL"));
    ASSERT_TRUE(facts.captureDate);
    EXPECT_EQ(localExifText(*facts.captureDate), QStringLiteral("2005:08:03 18:59:18"));
    // Compared exactly, not within a tolerance: the stored fraction has to be divided as doubles
    // to give the very same value as 1.0 / 15.
    EXPECT_EQ(facts.exposure.shutter, 1.0 / 15);
    EXPECT_EQ(facts.exposure.aperture, 8.0);
    EXPECT_EQ(facts.exposure.iso, 400);
    // The serial sits in the maker note beyond the cut, so it must stay empty, without costing the
    // facts already read.
    EXPECT_TRUE(facts.serial.isEmpty());
}
