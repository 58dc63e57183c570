/*
 * Places a photo on a time-ordered track and carries GPS positions between degrees and the exif
 * properties of an XMP packet. locate turns a capture time into a track point; patchGPS writes
 * coordinates as text, and gps reads them back through parseXMPCoordinate. setGPS wraps patchGPS
 * in an edit function and hands it to the embedded or the sidecar writer, so the position is
 * patched into the text that writer supplies.
 */
#include "KorveloCore/Metadata/Tools.h"

#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace Tools {

namespace {

XMP::Field exifField(const char *name)
{
    return XMP::Field{QStringLiteral("exif"), QString::fromLatin1(name), XmpNamespace::exif};
}

// Signed: negative when `to` is earlier, so callers pass the earlier time first to get a distance.
double seconds(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 1000.0;
}

// With one elevation missing the other is used as it is, so a gap in one point doesn't lose the
// height.
std::optional<double> between(std::optional<double> from, std::optional<double> to, double fraction)
{
    if (from && to)
        return *from + fraction * (*to - *from);
    return from ? from : to;
}

} // namespace

std::optional<TrackPoint> locate(const QDateTime &captureTime, const std::vector<TrackPoint> &track,
                                 double offsetSeconds, double toleranceSeconds)
{
    if (track.empty())
        return std::nullopt;
    // The offset is rounded to whole milliseconds: -10 s moves a capture at 12:00:30 to 12:00:20.
    const QDateTime t = captureTime.addMSecs(std::llround(offsetSeconds * 1000));
    // The first point at or after t, which is the right neighbour only because the track is sorted
    // by time, as parseGPX returns it.
    const auto next = std::find_if(track.begin(), track.end(), [&](const TrackPoint &point) { return point.time >= t; });
    if (next == track.end())
        return seconds(track.back().time, t) <= toleranceSeconds ? std::optional(track.back()) : std::nullopt;
    if (next == track.begin())
        return seconds(t, next->time) <= toleranceSeconds ? std::optional(*next) : std::nullopt;
    const TrackPoint &previous = *std::prev(next);
    // One near neighbour is enough: with points at 12:00:00 and 12:01:00 and t at 12:00:20, the
    // distances are 20 s and 40 s, so a tolerance of 20 s still interpolates.
    if (std::min(seconds(t, next->time), seconds(previous.time, t)) > toleranceSeconds)
        return std::nullopt;
    const double span = seconds(previous.time, next->time);
    // The share of the way from previous to next: 20 s of 60 s gives 1/3, so latitudes 52.0 and
    // 52.3 give 52.1. A point exactly at t gives 1 and thus its own position.
    const double f = span > 0 ? seconds(previous.time, t) / span : 0;
    return TrackPoint{t, previous.lat + f * (next->lat - previous.lat), previous.lon + f * (next->lon - previous.lon),
                      between(previous.ele, next->ele, f)};
}

QString xmpCoordinate(double degrees, bool latitude)
{
    // The sign goes into the hemisphere letter alone, so the numbers come from the magnitude:
    // latitude -33.25 becomes "33,15.0000S". Zero counts as N or E.
    const double magnitude = std::abs(degrees);
    const double whole = std::floor(magnitude);
    const QChar hemisphere = latitude ? (degrees >= 0 ? QLatin1Char('N') : QLatin1Char('S'))
                                      : (degrees >= 0 ? QLatin1Char('E') : QLatin1Char('W'));
    return QStringLiteral("%1,%2%3")
        .arg(static_cast<long long>(whole))
        .arg((magnitude - whole) * 60, 0, 'f', 4)
        .arg(hemisphere);
}

std::optional<double> parseXMPCoordinate(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QChar hemisphere = text.back();
    if (!QStringLiteral("NSEW").contains(hemisphere))
        return std::nullopt;
    std::vector<double> numbers;
    for (const QString &piece : text.chopped(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double number = piece.toDouble(&ok);
        if (ok && std::isfinite(number))
            numbers.push_back(number);
    }
    if (numbers.empty())
        return std::nullopt;
    double value = 0;
    // Each further number is worth a sixtieth of the one before, and a fourth is ignored:
    // "52,30,15N" is 52 + 30/60 + 15/3600, about 52.5042.
    double unit = 1;
    for (size_t i = 0; i < std::min<size_t>(numbers.size(), 3); ++i, unit *= 60)
        value += numbers[i] / unit;
    return hemisphere == QLatin1Char('S') || hemisphere == QLatin1Char('W') ? -value : value;
}

std::optional<Position> gps(const QString &xmp)
{
    const std::optional<QString> latText = XMP::value(exifField("GPSLatitude"), xmp);
    const std::optional<QString> lonText = XMP::value(exifField("GPSLongitude"), xmp);
    const std::optional<double> lat = latText ? parseXMPCoordinate(*latText) : std::nullopt;
    const std::optional<double> lon = lonText ? parseXMPCoordinate(*lonText) : std::nullopt;
    if (!lat || !lon)
        return std::nullopt;
    return Position{*lat, *lon};
}

QString patchGPS(const QString &text, std::optional<double> lat, std::optional<double> lon, std::optional<double> ele)
{
    const auto coordinate = [](std::optional<double> degrees, bool latitude) {
        return degrees ? std::optional(xmpCoordinate(*degrees, latitude)) : std::nullopt;
    };
    // A fraction in tenths of a metre without a sign, which the reference below carries: -3.2
    // gives "32/10" with "1", and 34.56 gives "346/10" with "0".
    const auto altitude = ele ? std::optional(QStringLiteral("%1/10").arg(std::llround(std::abs(*ele) * 10)))
                              : std::nullopt;
    const auto altitudeRef = ele ? std::optional(*ele < 0 ? QStringLiteral("1") : QStringLiteral("0")) : std::nullopt;
    const auto version = lat ? std::optional(QStringLiteral("2.2.0.0")) : std::nullopt;
    // Each step edits the text the last one returned; passing `text` again would drop the earlier
    // changes. An empty optional makes XMP::set remove the property.
    QString patched = XMP::set(exifField("GPSLatitude"), coordinate(lat, true), text);
    patched = XMP::set(exifField("GPSLongitude"), coordinate(lon, false), patched);
    patched = XMP::set(exifField("GPSAltitude"), altitude, patched);
    patched = XMP::set(exifField("GPSAltitudeRef"), altitudeRef, patched);
    return XMP::set(exifField("GPSVersionID"), version, patched);
}

void setGPS(const Photo &photo, std::optional<double> lat, std::optional<double> lon, std::optional<double> ele,
            const std::optional<QString> &backupRoot)
{
    // Captures by reference, so it is valid only while setGPS runs.
    const auto edit = [&](const QString &text) { return patchGPS(text, lat, lon, ele); };
    // A position is no caption: a signed file is refused whatever the captioning setting.
    if (embeddedMetadataExtensions().contains(QFileInfo(photo.url()).suffix().toLower()))
        IPTC::rewriteEmbedded(photo.url(), backupRoot, false, edit);
    else
        patchSidecar(photo, backupRoot, edit);
}

} // namespace Tools
