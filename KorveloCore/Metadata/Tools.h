#pragma once

#include "KorveloCore/Photos/Photo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The photo tools' writes into XMP sidecars, which every tool edit of a sidecar goes
// through, the capture date and the GPS position they carry, and GPX tracks.
//
// Any thread; every write holds XMP::fileLock() for its whole read-modify-write.
namespace Tools {

// The photo files whose metadata the tools write into the file itself, by lower-case
// extension; every other photo gets a sidecar.
const QStringList &embeddedMetadataExtensions();

// The capture date exif:DateTimeOriginal holds, as local wall-clock time to the
// hundredth; a zone designator is ignored. None when missing or unreadable.
std::optional<QDateTime> captureDate(const QString &xmp);

// The sidecar's capture time as the RAW writer takes it: the EXIF form of the whole
// second ("2024:05:01 12:34:56") and the fraction digits as written ("00" when none).
struct CaptureTime
{
    QString date;
    QString fraction;
};
// None when the photo has no readable sidecar or its exif:DateTimeOriginal is not a time.
std::optional<CaptureTime> sidecarCaptureTime(const Photo &photo);

// A capture date as XMP dates carry it: local wall-clock time, no zone designator,
// hundredths cut rather than rounded ("2024-05-01T12:34:56.78").
QString xmpDate(const QDateTime &date);

// The sidecar text with exif:DateTimeOriginal and then photoshop:DateCreated set to the
// date, each where it stands or added to the first fitting description. A text without
// any rdf:Description comes back unchanged.
QString patchCaptureDate(const QString &text, const QDateTime &date);
// The packet with each capture-date property it already holds (xmp:CreateDate,
// exif:DateTimeOriginal, photoshop:DateCreated) set to the date, where it stands; none is
// added. A photo file's own packet keeps in step with its EXIF this way, and a packet
// holding none of them comes back unchanged.
QString patchHeldCaptureDates(const QString &text, const QDateTime &date);
// Whether the packet holds any of those properties.
bool holdsCaptureDate(const QString &text);

// Passes the photo's sidecar (or, when it has none, the program's new sidecar for the
// photo) through `edit` and writes the result atomically when it differs and parses. The
// old text is kept once under `backupRoot` when one is given. Throws XMP::WriteError and
// leaves the sidecar as it was: notXMP for a sidecar that is not UTF-8 XML,
// wouldBreakFile for an edit that would not parse, and the read, write and safety-copy
// failures.
void patchSidecar(const Photo &photo, const std::optional<QString> &backupRoot,
                  const std::function<QString(const QString &)> &edit);

// Clears every IPTC field (the contact's parts one by one) where the photo keeps them;
// rating, capture date, position and EXIF stay. Throws what IPTC::write throws.
void deleteIPTC(const Photo &photo, const std::optional<QString> &backupRoot);

// One position of a GPS track.
struct TrackPoint
{
    QDateTime time;
    double lat = 0;
    double lon = 0;
    std::optional<double> ele; // metres

    bool operator==(const TrackPoint &) const = default;
};

// The points of a GPX file (track points, route points and waypoints) in time order,
// points of equal time in file order. Never fails: a file cut off gives the points before
// the cut, and points without a readable position or zoned time are dropped.
std::vector<TrackPoint> parseGPX(const QByteArray &gpx);

// The track's position at `captureTime` + `offsetSeconds` (the camera clock's correction),
// interpolated linearly between the neighbouring points. None for an empty track or when
// neither neighbour lies within `toleranceSeconds`; before the track's start or after its
// end the nearest end point itself when it lies within the tolerance.
std::optional<TrackPoint> locate(const QDateTime &captureTime, const std::vector<TrackPoint> &track,
                                 double offsetSeconds, double toleranceSeconds);

// Degrees in the XMP GPS coordinate form: whole degrees, decimal minutes, hemisphere
// ("52,30.0000N"). The degrees must be finite.
QString xmpCoordinate(double degrees, bool latitude);
// Degrees from that form, or degrees, minutes and seconds ("52,30,15N"); none for a text
// without a hemisphere letter or number.
std::optional<double> parseXMPCoordinate(const QString &text);

struct Position
{
    double lat = 0;
    double lon = 0;
};
// The position exif:GPSLatitude and exif:GPSLongitude hold; none unless both read.
std::optional<Position> gps(const QString &xmp);

// The text with the GPS position set: each of latitude, longitude and elevation written,
// or removed when absent (the version goes with the latitude, the altitude's reference
// with the elevation).
QString patchGPS(const QString &text, std::optional<double> lat, std::optional<double> lon, std::optional<double> ele);

// Writes (or with nothing given, removes) the position where the photo keeps its
// metadata: the file's own packet for the embedded-metadata formats (refused when it
// carries Content Credentials), else the sidecar. The old version is kept once under
// `backupRoot`. Throws XMP::WriteError and leaves the file as it was.
void setGPS(const Photo &photo, std::optional<double> lat, std::optional<double> lon, std::optional<double> ele,
            const std::optional<QString> &backupRoot);

} // namespace Tools
