/*
 * Gathers what is known about one file on disk from the several metadata blocks an image or clip
 * may carry. PhotoInfo::read takes the size and date from the file system and then one of two
 * paths: videos go through readRecording, other files through ImageSource into readImage, which
 * ends in readExtra. The helpers return an optional, so a field can name its sources in order of
 * preference and an absent value leaves its key out of the extra map. Nothing read from one file
 * is kept for the next.
 */
#include "KorveloCore/Metadata/PhotoInfo.h"

#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Media360/Insta360.h"
#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Media360/Theta360.h"
#include "KorveloCore/Media360/Video.h"
#include "KorveloCore/Metadata/ExifDate.h"
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/Imaging/PropertyValue.h"
#include "KorveloCore/Photos/SonySerial.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

using PropertyValue::integer;
using PropertyValue::number;

// Indexed by the Exif ExposureProgram number, 0 to 8, so the order is fixed by the standard. The
// clamp in readExtra relies on there being nine entries.
const QString programNames[] = {
    QStringLiteral("Not defined"),      QStringLiteral("Manual"),   QStringLiteral("Program"),
    QStringLiteral("Aperture priority"), QStringLiteral("Shutter priority"), QStringLiteral("Creative"),
    QStringLiteral("Action"),           QStringLiteral("Portrait"), QStringLiteral("Landscape"),
};

QString meteringName(qint64 mode)
{
    static const QString names[] = {
        QStringLiteral("Unknown"),    QStringLiteral("Average"),   QStringLiteral("Center-weighted"),
        QStringLiteral("Spot"),       QStringLiteral("Multi-spot"), QStringLiteral("Matrix"),
        QStringLiteral("Partial"),
    };
    // Exif numbers outside the table, such as 255, become "Other". The bound has to follow the
    // number of names, since the mode comes from the file and is used as an index.
    return mode >= 0 && mode < 7 ? names[mode] : QStringLiteral("Other");
}

// Clockwise degrees for the three Exif orientations that are pure turns: 3, 6 and 8. Upright
// pictures and the mirrored orientations 2, 4, 5 and 7 share the default "0".
QString rotationText(qint64 orientation)
{
    switch (orientation) {
    case 3:
        return QStringLiteral("180");
    case 6:
        return QStringLiteral("90");
    case 8:
        return QStringLiteral("270");
    default:
        return QStringLiteral("0");
    }
}

// The text rule: texts trimmed and only when something is left, numbers as their decimal
// text, lists of numbers joined by one space; anything else is nothing.
std::optional<QString> str(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() == QMetaType::QString) {
        // A blank text counts as absent, which lets firstOf move on: an Exif owner name of three
        // spaces gives way to the one in exifAux.
        const QString trimmed = value.toString().trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }
    if (PropertyValue::isNumber(value))
        return PropertyValue::numberText(value);
    if (const auto list = PropertyValue::numbers(dictionary, key)) {
        QStringList texts;
        for (const QVariant &element : *list)
            texts.append(PropertyValue::numberText(element));
        return texts.join(u' ');
    }
    return std::nullopt;
}

// Both arguments are worked out before the call, so this suits cheap dictionary lookups. A costly
// source needs its own condition, as the Sony serial has in readImage.
std::optional<QString> firstOf(std::optional<QString> a, std::optional<QString> b)
{
    return a ? a : b;
}

void put(QMap<QString, QString> &extra, const QString &key, const std::optional<QString> &value)
{
    if (value)
        extra.insert(key, *value);
}

// Exif keeps a coordinate's size and its hemisphere letter apart, and this joins them: 33.5 with
// the reference "S" becomes "-33.500000". With the reference missing or different, the number
// keeps the sign it was stored with.
std::optional<QString> signedCoordinate(const QVariantMap &gps, const QString &key, const QString &refKey,
                                        const QString &negative)
{
    const auto value = number(gps, key);
    if (!value)
        return std::nullopt;
    const bool flip = PropertyValue::text(gps, refKey) == negative;
    return QString::asprintf("%.6f", flip ? -*value : *value);
}

// A coordinate the file keeps only in its XMP ("51,27.2700N"), where Set GPS Coordinates
// and Import GPS Coordinates put it.
std::optional<QString> xmpCoordinate(const QVariantMap &xmp, const QString &key)
{
    const std::optional<double> degrees = Tools::parseXMPCoordinate(str(xmp, key).value_or(QString()));
    // Degrees and decimal minutes become plain degrees: 51 + 27.27 / 60 gives "51.454500", the
    // same six-decimal form signedCoordinate produces, so a reader of the map can't tell the two
    // sources apart.
    return degrees ? std::optional(QString::asprintf("%.6f", *degrees)) : std::nullopt;
}

// Fills the map entries shown by template variables. Each key is written at most once, and the
// numbers that get a fixed wording or unit are formatted here, while the rest follow the text rule
// of str.
void readExtra(PhotoInfo &info, const ImageSource::Properties &p)
{
    auto &extra = info.extra;
    put(extra, QStringLiteral("owner"),
        firstOf(str(p.exif, QStringLiteral("CameraOwnerName")), str(p.exifAux, QStringLiteral("OwnerName"))));
    put(extra, QStringLiteral("artist"), str(p.tiff, QStringLiteral("Artist")));
    put(extra, QStringLiteral("description"), str(p.tiff, QStringLiteral("ImageDescription")));
    put(extra, QStringLiteral("tiffcopyright"), str(p.tiff, QStringLiteral("Copyright")));
    put(extra, QStringLiteral("comment"), str(p.exif, QStringLiteral("UserComment")));
    put(extra, QStringLiteral("uniqueid"), str(p.exif, QStringLiteral("ImageUniqueID")));
    // The sign is printed for positive values and zero too: 0 gives "+0.0" and -0.333 gives
    // "-0.3".
    if (const auto bias = number(p.exif, QStringLiteral("ExposureBiasValue")))
        extra.insert(QStringLiteral("comp"), QString::asprintf("%+.1f", *bias));
    // The number comes from the file, so it is clamped before it indexes the array; a value past
    // either end takes the nearest name.
    if (const auto program = integer(p.exif, QStringLiteral("ExposureProgram")))
        extra.insert(QStringLiteral("program"), programNames[std::clamp<qint64>(*program, 0, 8)]);
    // Bit 0 of the Exif value tells whether the flash fired; the higher bits describe mode and
    // return light. So 16 reads as "Did not fire" and 25 as "Fired".
    if (const auto flash = integer(p.exif, QStringLiteral("Flash")))
        extra.insert(QStringLiteral("flash"), (*flash & 1) ? QStringLiteral("Fired") : QStringLiteral("Did not fire"));
    if (const auto metering = integer(p.exif, QStringLiteral("MeteringMode")))
        extra.insert(QStringLiteral("meteringmode"), meteringName(*metering));
    if (const auto balance = integer(p.exif, QStringLiteral("WhiteBalance")))
        extra.insert(QStringLiteral("whitebalance"), *balance == 0 ? QStringLiteral("Auto") : QStringLiteral("Manual"));
    put(extra, QStringLiteral("lightsource"), str(p.exif, QStringLiteral("LightSource")));
    if (const auto lens35 = str(p.exif, QStringLiteral("FocalLenIn35mmFilm")))
        extra.insert(QStringLiteral("lens35"), *lens35 + QStringLiteral(" mm"));
    // The whole list as text, such as "100 200", whereas readImage keeps just the first number as
    // the exposure's ISO.
    put(extra, QStringLiteral("isox"), str(p.exif, QStringLiteral("ISOSpeedRatings")));
    put(extra, QStringLiteral("software"), str(p.tiff, QStringLiteral("Software")));
    if (const auto orientation = integer(p.top, QStringLiteral("Orientation")))
        extra.insert(QStringLiteral("rotation"), rotationText(*orientation));
    put(extra, QStringLiteral("resolution"), str(p.top, QStringLiteral("DPIWidth")));
    put(extra, QStringLiteral("icc"), str(p.top, QStringLiteral("ProfileName")));
    // The file's GPS block wins, and XMP is the fallback. Latitude and longitude choose their
    // source separately.
    put(extra, QStringLiteral("latitude"),
        firstOf(signedCoordinate(p.gps, QStringLiteral("Latitude"), QStringLiteral("LatitudeRef"), QStringLiteral("S")),
                xmpCoordinate(p.xmp, QStringLiteral("GPSLatitude"))));
    put(extra, QStringLiteral("longitude"),
        firstOf(signedCoordinate(p.gps, QStringLiteral("Longitude"), QStringLiteral("LongitudeRef"), QStringLiteral("W")),
                xmpCoordinate(p.xmp, QStringLiteral("GPSLongitude"))));
    if (const auto altitude = number(p.gps, QStringLiteral("Altitude")))
        extra.insert(QStringLiteral("altitude"), QString::asprintf("%.1f m", *altitude));
    put(extra, QStringLiteral("gpsdate"), str(p.gps, QStringLiteral("DateStamp")));
    put(extra, QStringLiteral("gpstime"), str(p.gps, QStringLiteral("TimeStamp")));
    put(extra, QStringLiteral("satellites"), str(p.gps, QStringLiteral("Satellites")));
    put(extra, QStringLiteral("speed"), str(p.gps, QStringLiteral("Speed")));
    put(extra, QStringLiteral("track"), str(p.gps, QStringLiteral("Track")));
    put(extra, QStringLiteral("gpsdatum"), str(p.gps, QStringLiteral("MapDatum")));
    put(extra, QStringLiteral("actuations"), str(p.exifAux, QStringLiteral("ImageNumber")));
}

// Tells by the start of the model name whether trying the Sony maker note is worthwhile. The match
// is case-sensitive and anchored, so "ILCE-7M3" passes and a name with "HV" further in does not.
// The pattern is static to be built once.
bool isSonyModel(const QString &model)
{
    static const QRegularExpression sony(QStringLiteral("^(ILCE|ILCA|ILME|NEX|SLT|DSC-|ZV-|HV|Lunar|Stellar)"));
    return sony.match(model).hasMatch();
}

// Returned as stored, leading zeros included, because "045" and "45" are different fractions;
// preciseCapture does the trimming.
std::optional<QString> exifSubsecond(const ImageSource::Properties &p)
{
    return PropertyValue::text(p.exif, QStringLiteral("SubsecTimeOriginal"));
}

// A text that doesn't parse as a date gives nothing, just like a missing one, so captureTime goes
// on to its next source. The sub-seconds are passed in because the caller may take them from
// another dictionary than the date.
std::optional<ExifDate::Reading> exifTime(const QVariantMap &dictionary, const std::optional<QString> &subsecond)
{
    const auto text = PropertyValue::text(dictionary, QStringLiteral("DateTimeOriginal"));
    const auto date = text ? ExifDate::parse(*text) : std::nullopt;
    if (!date)
        return std::nullopt;
    return ExifDate::Reading{*date, subsecond};
}

std::optional<ExifDate::Reading> xmpTime(const QVariantMap &dictionary, const QString &key)
{
    const auto text = PropertyValue::text(dictionary, key);
    return text ? ExifDate::parseXmp(*text) : std::nullopt;
}

// The IIM block keeps the date and the time of day in two datasets; a date alone still
// places the photo on its day.
std::optional<ExifDate::Reading> iptcTime(const QVariantMap &iptc)
{
    const auto date = PropertyValue::text(iptc, QStringLiteral("DateCreated"));
    if (!date)
        return std::nullopt;
    const auto time = PropertyValue::text(iptc, QStringLiteral("TimeCreated"));
    // Joined with "T" into the combined form that parseXmp is given for XMP dates, so both kinds
    // go through one parser.
    return ExifDate::parseXmp(time ? *date + QLatin1Char('T') + *time : *date);
}

// The Exif sub-IFD's original time first, as cameras write it; files that editors,
// scanners and converters wrote keep it elsewhere, in this order.
std::optional<ExifDate::Reading> captureTime(const ImageSource::Properties &p)
{
    if (auto time = exifTime(p.exif, exifSubsecond(p)))
        return time;
    // IFD0's date is still paired with the sub-seconds of the Exif dictionary, where exifSubsecond
    // looks for them.
    if (auto time = exifTime(p.tiff, exifSubsecond(p)))
        return time;
    if (auto time = xmpTime(p.xmp, QStringLiteral("DateTimeOriginal")))
        return time;
    if (auto time = xmpTime(p.xmp, QStringLiteral("DateCreated")))
        return time;
    return iptcTime(p.iptc);
}

void readImage(PhotoInfo &info, const QString &path, const ImageSource::Properties &p)
{
    // Set before the date is looked for, so the sub-seconds survive when no source has a usable
    // date. Once one is found, its own reading replaces them, even with none: an XMP date must not
    // carry Exif's fraction.
    info.subsecond = exifSubsecond(p);
    if (const auto time = captureTime(p)) {
        info.captureDate = time->date;
        info.subsecond = time->subsecond;
    }
    info.make = firstOf(str(p.tiff, QStringLiteral("Make")), str(p.xmp, QStringLiteral("Make"))).value_or(QString());
    info.model = firstOf(str(p.tiff, QStringLiteral("Model")), str(p.xmp, QStringLiteral("Model"))).value_or(QString());
    // The same tag readExtra stores as "software", but here a missing value becomes an empty
    // string.
    info.firmware = str(p.tiff, QStringLiteral("Software")).value_or(QString());
    info.serial = firstOf(str(p.exif, QStringLiteral("BodySerialNumber")), str(p.exifAux, QStringLiteral("SerialNumber")))
                      .value_or(QString());
    // The maker note is read only when nothing cheaper gave a serial.
    if (info.serial.isEmpty() && isSonyModel(info.model))
        info.serial = SonySerial::read(path, info.model).value_or(QString());
    info.lens = firstOf(str(p.exif, QStringLiteral("LensModel")), str(p.exifAux, QStringLiteral("LensModel")))
                    .value_or(QString());
    info.focalLength = number(p.exif, QStringLiteral("FocalLength"));
    info.exposure.shutter = number(p.exif, QStringLiteral("ExposureTime"));
    info.exposure.aperture = number(p.exif, QStringLiteral("FNumber"));
    // The list may exist and still be empty, so that is checked before first() is called.
    if (const auto ratings = PropertyValue::numbers(p.exif, QStringLiteral("ISOSpeedRatings")); ratings && !ratings->isEmpty())
        info.exposure.iso = ratings->first().toLongLong();
    // A size of 0 stands for unknown, in either dimension.
    info.width = integer(p.top, QStringLiteral("PixelWidth")).value_or(0);
    info.height = integer(p.top, QStringLiteral("PixelHeight")).value_or(0);
    readExtra(info, p);
}

// Videos and 360-degree recordings: never their image properties, even where an image
// reader could open them. The clip's own facts, then what the camera's records say.
void readRecording(PhotoInfo &info, const QString &path)
{
    const Video::Facts facts = Video::facts(path);
    info.captureDate = facts.created;
    info.width = facts.width;
    info.height = facts.height;
    info.make = facts.make;
    info.model = facts.model;
    // A THETA clip gets its maker's name whatever the clip says, but a model the clip does give is
    // kept.
    if (facts.theta) {
        info.make = QStringLiteral("RICOH");
        if (info.model.isEmpty())
            info.model = QStringLiteral("RICOH THETA");
    }
    // Lower-cased because contains() compares exactly and cameras may write extensions in
    // capitals.
    const QString extension = QFileInfo(path).suffix().toLower();
    // Comes after the clip's facts and the THETA case, so for these extensions the maker and model
    // found here replace whatever was set above.
    if (Insta360::extensions().contains(extension)) {
        info.make = QStringLiteral("Insta360");
        info.model = Insta360::model(path).value_or(QStringLiteral("Insta360"));
    }
    // Only a RICOH clip is worth the frame the THETA reader looks at.
    const bool ricoh = info.make.toUpper().contains(QLatin1String("RICOH")) || info.model.toUpper().contains(QLatin1String("THETA"));
    if (PanoRig::is360File(path) || (ricoh && Theta360::rig(path)))
        info.extra.insert(QStringLiteral("projection"), QStringLiteral("360"));
    if (const QString duration = Video::durationText(facts.seconds); !duration.isEmpty())
        info.extra.insert(QStringLiteral("duration"), duration);
}

} // namespace

std::optional<QDateTime> PhotoInfo::preciseCapture() const
{
    // Without sub-seconds the plain date is returned, and without a date the result is empty.
    if (!captureDate || !subsecond)
        return captureDate;
    bool ok = false;
    // The digits are read as what follows the decimal point: "45" becomes 0.45 and adds 450 ms,
    // "045" becomes 0.045 and adds 45 ms. Text that makes no number leaves the date unchanged.
    const double fraction = (QStringLiteral("0.") + subsecond->trimmed()).toDouble(&ok);
    if (!ok)
        return captureDate;
    // Rounded to the nearest millisecond, which can carry into the next second: "9996" is 999.6 ms
    // and adds 1000.
    return captureDate->addMSecs(qint64(std::llround(fraction * 1000.0)));
}

PhotoInfo PhotoInfo::read(const QString &path)
{
    PhotoInfo info;
    const QFileInfo file(path);
    // A missing file keeps size 0 and no modification date; the reading below is still attempted
    // and has to cope with that.
    if (file.exists()) {
        info.fileSize = file.size();
        if (const QDateTime changed = file.lastModified(); changed.isValid())
            info.modified = changed.toUTC();
    }
    // Must stay ahead of ImageSource, since some recordings could be opened as images and would
    // then get image properties instead of the clip's facts.
    if (Video::isVideo(path)) {
        readRecording(info, path);
        return info;
    }
    ImageSource source(path);
    // A file without readable properties keeps the size and date set above, with the other fields
    // at their defaults.
    if (const auto &properties = source.properties())
        readImage(info, path, *properties);
    return info;
}
