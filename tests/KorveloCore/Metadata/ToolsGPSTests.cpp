/*
 * Follows a position from a GPS log to a photo. parseGPX turns a log into points in time order,
 * locate finds the place for a capture time, and setGPS writes it into a RAW's sidecar or a JPEG's
 * own packet; patchGPS, the change to the XMP text, is tested apart. The small tests use made-up
 * points with simple numbers, while the last two run on sample files and compare with ExifTool's
 * reading.
 */
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using TestFiles::contents;
using TestFiles::put;

namespace {

QDateTime utc(int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second, msec), QTimeZone::utc());
}

// Wraps the points in one track segment. The closing tags make 21 characters, which the cut-off
// row counts on.
QByteArray gpx(const char *points)
{
    return QByteArray("<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>") + points
           + "</trkseg></trk></gpx>";
}

const QString emptyPacket = QStringLiteral(
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\"/></rdf:RDF></x:xmpmeta>");

} // namespace

TEST(ToolsGPX, readsTimedPointsInTimeOrderAndDropsTheRest)
{
    struct Row
    {
        const char *name;
        QByteArray file;
        std::vector<Tools::TrackPoint> track;
    };
    // The two points several rows share; .25 of a second becomes 250 ms, and a point without an
    // elevation has none rather than 0.
    const Tools::TrackPoint first{utc(12, 0, 0), 52.5, 13.25, 34.5};
    const Tools::TrackPoint second{utc(12, 0, 10, 250), 52.6, 13.35, std::nullopt};
    // Times are compared in UTC, so 14:00:10.25+02:00 is 12:00:10.250 and moves behind 12:00:00.
    // Of the six points in the row of bad ones only the last survives: an elevation that is no
    // number is left out, but a missing zone, time or position, an infinity or a decimal comma
    // drops the point. Cutting 20 characters ends the file inside the third point, and the two
    // complete ones stay. The nested entities would grow to 80,000 copies of the first, and that
    // file has to give no point.
    const Row rows[] = {
        {"out of order, fraction and offset zone",
         gpx("<trkpt lat=\"52.6\" lon=\"13.35\"><time>2024-05-01T14:00:10.25+02:00</time></trkpt>"
             "<trkpt lat=\"52.5\" lon=\"13.25\"><ele>34.5</ele><time>2024-05-01T12:00:00Z</time></trkpt>"),
         {first, second}},
        {"route points and waypoints count",
         QByteArray("<gpx><wpt lat=\"52.5\" lon=\"13.25\"><ele> 34.5 </ele><time> 2024-05-01T12:00:00Z </time></wpt>"
                    "<rte><rtept lat=\"52.6\" lon=\"13.35\"><time>2024-05-01T12:00:10.25Z</time></rtept></rte></gpx>"),
         {first, second}},
        {"equal times keep file order",
         gpx("<trkpt lat=\"52.6\" lon=\"13.35\"><time>2024-05-01T12:00:00Z</time></trkpt>"
             "<trkpt lat=\"52.5\" lon=\"13.25\"><time>2024-05-01T12:00:00Z</time></trkpt>"),
         {{utc(12, 0, 0), 52.6, 13.35, std::nullopt}, {utc(12, 0, 0), 52.5, 13.25, std::nullopt}}},
        {"no zone, no time, no position, infinities, bad elevation",
         gpx("<trkpt lat=\"52.5\" lon=\"13.25\"><time>2024-05-01T12:00:00</time></trkpt>"
             "<trkpt lat=\"52.5\" lon=\"13.25\"></trkpt>"
             "<trkpt lon=\"13.25\"><time>2024-05-01T12:00:00Z</time></trkpt>"
             "<trkpt lat=\"inf\" lon=\"13.25\"><time>2024-05-01T12:00:00Z</time></trkpt>"
             "<trkpt lat=\"52,5\" lon=\"13.25\"><time>2024-05-01T12:00:00Z</time></trkpt>"
             "<trkpt lat=\"52.5\" lon=\"13.25\"><ele>high</ele><time>2024-05-01T12:00:00Z</time></trkpt>"),
         {{utc(12, 0, 0), 52.5, 13.25, std::nullopt}}},
        {"cut off keeps what came before",
         gpx("<trkpt lat=\"52.5\" lon=\"13.25\"><ele>34.5</ele><time>2024-05-01T12:00:00Z</time></trkpt>"
             "<trkpt lat=\"52.6\" lon=\"13.35\"><time>2024-05-01T12:00:10.25Z</time></trkpt><trkpt lat=\"5")
             .chopped(20),
         {first, second}},
        {"not XML", QByteArray("GPS log 52.5 13.25"), {}},
        {"entities that would blow up",
         QByteArray("<!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                    "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                    "<gpx><trkpt lat=\"52.5\" lon=\"13.25\"><ele>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</ele>"
                    "<time>2024-05-01T12:00:00Z</time></trkpt></gpx>"),
         {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Tools::parseGPX(row.file), row.track) << row.name;
}

TEST(ToolsGPX, locatesCaptureTimesOnTheTrackWithinTheTolerance)
{
    // The gaps are 100 s and 1200 s, one short and one long against the tolerance of 300 s.
    const std::vector<Tools::TrackPoint> track{
        {utc(12, 0, 0), 50.0, 10.0, 100.0},
        {utc(12, 1, 40), 51.0, 12.0, std::nullopt},
        {utc(12, 21, 40), 52.0, 14.0, 300.0},
    };
    struct Row
    {
        const char *name;
        QDateTime capture;
        double offset;
        std::optional<Tools::TrackPoint> point;
    };
    // 12:00:25 is a quarter of the way through the first gap, so 50 to 51 gives 50.25 and 10 to 12
    // gives 10.5; with only one elevation known, that one is used. The offset is added to the
    // capture time. Past the ends the nearest end point counts, with its own time, up to and
    // including 300 s. In the long gap 12:11:40 is 600 s from both points, so there is no place.
    const Row rows[] = {
        // Reached from the point before it, whose elevation is the only one.
        {"exactly on a point", utc(12, 1, 40), 0, Tools::TrackPoint{utc(12, 1, 40), 51.0, 12.0, 100.0}},
        {"between two points, one elevation", utc(12, 0, 25), 0, Tools::TrackPoint{utc(12, 0, 25), 50.25, 10.5, 100.0}},
        {"clock an hour behind", utc(11, 0, 25), 3600, Tools::TrackPoint{utc(12, 0, 25), 50.25, 10.5, 100.0}},
        {"299 s after the end", utc(12, 26, 39), 0, track.back()},
        {"301 s after the end", utc(12, 26, 41), 0, std::nullopt},
        {"300 s before the start", utc(11, 55, 0), 0, track.front()},
        {"in the middle of a 20-minute gap", utc(12, 11, 40), 0, std::nullopt},
    };
    for (const Row &row : rows) {
        const std::optional<Tools::TrackPoint> point = Tools::locate(row.capture, track, row.offset, 300);
        ASSERT_EQ(point.has_value(), row.point.has_value()) << row.name;
        // Both sides are empty here, as the assertion above has made sure.
        if (!point)
            continue;
        EXPECT_EQ(point->time, row.point->time) << row.name;
        EXPECT_NEAR(point->lat, row.point->lat, 1e-9) << row.name;
        EXPECT_NEAR(point->lon, row.point->lon, 1e-9) << row.name;
        EXPECT_EQ(point->ele, row.point->ele) << row.name;
    }
    // An empty track has no end point to fall back on.
    EXPECT_EQ(Tools::locate(utc(12, 0, 0), {}, 0, 300), std::nullopt);
}

TEST(ToolsGPS, coordinatesAreWrittenAndReadInTheXmpForm)
{
    // Degrees, then minutes with four decimals, then a letter for the sign: -0.1275 becomes 0
    // degrees and 0.1275 times 60, or 7.65, minutes W.
    EXPECT_EQ(Tools::xmpCoordinate(52.5, true), QStringLiteral("52,30.0000N"));
    EXPECT_EQ(Tools::xmpCoordinate(13.25, false), QStringLiteral("13,15.0000E"));
    EXPECT_EQ(Tools::xmpCoordinate(-0.1275, false), QStringLiteral("0,7.6500W"));
    EXPECT_EQ(Tools::xmpCoordinate(-33.5, true), QStringLiteral("33,30.0000S"));
    struct Row
    {
        const char *text;
        std::optional<double> degrees;
    };
    // One number is degrees, a second minutes and a third seconds, so 52,30,15N is 52 + 30/60 +
    // 15/3600. The letter is required: 52.5 alone gives nothing, as does a letter without a
    // number.
    const Row rows[] = {
        {"52,30.0000N", 52.5},  {"13,15.0000E", 13.25}, {"0,7.6500W", -0.1275}, {"52,30,15N", 52 + 30 / 60.0 + 15 / 3600.0},
        {"52.5N", 52.5},        {"33,30S", -33.5},      {"52.5", std::nullopt},  {"", std::nullopt},
        {"N", std::nullopt},    {"inf,0N", 0.0},        {"north,N", std::nullopt},
    };
    for (const Row &row : rows) {
        const std::optional<double> degrees = Tools::parseXMPCoordinate(QString::fromLatin1(row.text));
        ASSERT_EQ(degrees.has_value(), row.degrees.has_value()) << row.text;
        if (degrees) {
            EXPECT_NEAR(*degrees, *row.degrees, 1e-12) << row.text;
        }
    }
}

TEST(ToolsGPS, patchGPSWritesOrRemovesEachProperty)
{
    // The altitude is stored without a sign as a fraction in tenths of a metre: -12.3 becomes
    // 123/10, and the reference 1 marks it as below sea level.
    const QString written = Tools::patchGPS(emptyPacket, 52.5, 13.25, -12.3);
    const auto value = [](const char *name, const QString &text) {
        return XMP::value({QStringLiteral("exif"), QString::fromLatin1(name), QStringLiteral("http://ns.adobe.com/exif/1.0/")}, text);
    };
    EXPECT_EQ(value("GPSLatitude", written), QStringLiteral("52,30.0000N"));
    EXPECT_EQ(value("GPSLongitude", written), QStringLiteral("13,15.0000E"));
    EXPECT_EQ(value("GPSAltitude", written), QStringLiteral("123/10"));
    EXPECT_EQ(value("GPSAltitudeRef", written), QStringLiteral("1"));
    EXPECT_EQ(value("GPSVersionID", written), QStringLiteral("2.2.0.0"));
    // Reads the written text back, so writing and reading are checked against each other.
    const std::optional<Tools::Position> position = Tools::gps(written);
    ASSERT_TRUE(position.has_value());
    EXPECT_DOUBLE_EQ(position->lat, 52.5);
    EXPECT_DOUBLE_EQ(position->lon, 13.25);

    // Exactly 0 counts as not below sea level, hence the reference 0.
    const QString sea = Tools::patchGPS(emptyPacket, 1, 1, 0);
    EXPECT_EQ(value("GPSAltitude", sea), QStringLiteral("0/10"));
    EXPECT_EQ(value("GPSAltitudeRef", sea), QStringLiteral("0"));

    // An argument without a value removes its property from the text. The version goes too, though
    // the longitude stays, and gps needs both coordinates to give a position.
    const QString longitudeOnly = Tools::patchGPS(written, std::nullopt, 13.25, std::nullopt);
    for (const char *gone : {"GPSLatitude", "GPSAltitude", "GPSAltitudeRef", "GPSVersionID"})
        EXPECT_EQ(value(gone, longitudeOnly), std::nullopt) << gone;
    EXPECT_EQ(value("GPSLongitude", longitudeOnly), QStringLiteral("13,15.0000E"));
    EXPECT_EQ(Tools::gps(longitudeOnly), std::nullopt);
    // Removing from a packet that has none of the properties leaves the text as it was.
    EXPECT_EQ(Tools::patchGPS(emptyPacket, std::nullopt, std::nullopt, std::nullopt), emptyPacket);
}

// The camera samples' track locates a capture time that ExifTool places at 43.6412882,
// -116.0619162; written into a RAW's sidecar it reads back the same.
TEST(ToolsGPS, theSampleTrackLocatesAPhotoWhoseSidecarReadsItBack)
{
    const std::vector<Tools::TrackPoint> track =
        Tools::parseGPX(contents(QStringLiteral(KORVELO_CAMERA_SAMPLES "/Geotag.gpx")));
    ASSERT_EQ(track.size(), 9u);
    const QDateTime capture(QDate(2003, 5, 24), QTime(17, 9, 50), QTimeZone::utc());
    const std::optional<Tools::TrackPoint> point = Tools::locate(capture, track, 0, 300);
    ASSERT_TRUE(point.has_value());
    EXPECT_NEAR(point->lat, 43.6412882221667, 1e-9);
    EXPECT_NEAR(point->lon, -116.061916222167, 1e-9);
    ASSERT_TRUE(point->ele.has_value());
    EXPECT_NEAR(*point->ele, 1477.25637393768, 1e-6);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CanonRaw.cr2"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVELO_CAMERA_SAMPLES "/CanonRaw.cr2"), path));
    const Photo photo(path);
    const QString backupRoot = dir.filePath(QStringLiteral("Safety"));
    Tools::setGPS(photo, point->lat, point->lon, point->ele, backupRoot);
    const std::optional<Tools::Position> read = Tools::gps(QString::fromUtf8(contents(photo.sidecar())));
    ASSERT_TRUE(read.has_value());
    // A step of 0.0001 minute is about 1.7e-6 degrees, so rounding moves a value by less than
    // 1e-6.
    EXPECT_NEAR(read->lat, point->lat, 1e-6); // four decimals of a minute
    EXPECT_NEAR(read->lon, point->lon, 1e-6);
    // 1477.256 m is stored in tenths and so reads 1477.3.
    EXPECT_EQ(OutsideChecks::exiftool(photo.sidecar(), QStringLiteral("XMP-exif:GPSAltitude")), QStringLiteral("1477.3 m"));

    // Kept for the backup check: the second setGPS has to save the sidecar as the first one left
    // it.
    const QByteArray located = contents(photo.sidecar());
    Tools::setGPS(photo, std::nullopt, std::nullopt, std::nullopt, backupRoot);
    EXPECT_EQ(Tools::gps(QString::fromUtf8(contents(photo.sidecar()))), std::nullopt);
    EXPECT_EQ(contents(backupRoot + photo.sidecar()), located) << "the located sidecar kept before the removal";
}

// A position in a JPEG goes into its own packet, the first version kept.
TEST(ToolsGPS, setGPSWritesAJpegsOwnPacket)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Canon.jpg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVELO_CAMERA_SAMPLES "/Canon.jpg"), path));
    const QByteArray before = contents(path);
    const QString backupRoot = dir.filePath(QStringLiteral("Safety"));
    // -0.1275 degrees is 7.65 minutes, which ExifTool shows as 7 minutes and 39 seconds west.
    Tools::setGPS(Photo(path), 52.5, -0.1275, std::nullopt, backupRoot);
    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("XMP-exif:GPSLatitude")), QStringLiteral("52 deg 30' 0.00\" N"));
    EXPECT_EQ(OutsideChecks::exiftool(path, QStringLiteral("XMP-exif:GPSLongitude")), QStringLiteral("0 deg 7' 39.00\" W"));
    // The image data has to match that of the kept file, since only the packet may change.
    EXPECT_EQ(OutsideChecks::jpegScan(path), OutsideChecks::jpegScan(backupRoot + path));
    EXPECT_EQ(contents(backupRoot + path), before);
    // The JPEG carries the position itself, so no sidecar may appear beside it.
    EXPECT_FALSE(QFileInfo::exists(Photo(path).sidecar()));
}
