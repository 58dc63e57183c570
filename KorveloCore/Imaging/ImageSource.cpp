#include "KorveloCore/Imaging/ImageSource.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/Support/FileHead.h"
#include "KorveloCore/Imaging/ColorProfiles.h"
#include "KorveloCore/FileFormats/HeifItemBoxes.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/FileFormats/OlympusMakerNote.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Imaging/PhotoSignature.h"
#include "KorveloCore/Imaging/PreviewChoice.h"
#include "KorveloCore/Imaging/TiffExif.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSize>
#include <QStringDecoder>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unordered_map>

Q_LOGGING_CATEGORY(lcImageSource, "korvelo.image")

namespace {

// The bytes of a file read first and kept: a camera's metadata and the directories that
// lead to it lie within them, and smaller files are read whole.
constexpr qsizetype headBytes = 64 * 1024;

// ---- Exiv2 set-up ---------------------------------------------------------------------

std::mutex xmpToolkitLock;

void lockXmpToolkit(void *, bool lock)
{
    if (lock)
        xmpToolkitLock.lock();
    else
        xmpToolkitLock.unlock();
}

void exiv2Message(int, const char *message)
{
    qCDebug(lcImageSource) << "exiv2:" << QByteArray(message).trimmed();
}

// The XMP toolkit must be initialised once before threads share it, and an Exiv2 built
// with ISO base media support reads CR3 only once that support is switched on.
void initialiseExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setHandler(exiv2Message);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::XmpParser::initialize(lockXmpToolkit, nullptr);
        Exiv2::enableBMFF(true);
    });
}

using ImagePointer = std::unique_ptr<Exiv2::Image>;

ImagePointer readMetadata(Exiv2::Image::AutoPtr opened)
{
    ImagePointer image(opened.release());
    if (!image)
        return nullptr;
    image->readMetadata();
    return image;
}

// The end of the top-level "moov" box of an ISO base media file, when it lies within
// the first `limit` bytes.
std::optional<qint64> movieHeaderEnd(QFile &file, qint64 limit)
{
    qint64 offset = 0;
    while (offset < limit) {
        if (!file.seek(offset))
            return std::nullopt;
        const QByteArray header = file.read(16);
        const auto size32 = ByteReader::be32(header, 0);
        if (!size32 || header.size() < 8)
            return std::nullopt;
        qint64 size = *size32;
        if (size == 1) {
            const auto large = ByteReader::be64(header, 8);
            if (!large || *large < 16 || *large > std::uint64_t(limit))
                return std::nullopt;
            size = qint64(*large);
        } else if (size < 8) {
            return std::nullopt;
        }
        if (header.sliced(4, 4) == "moov")
            return offset + size <= limit ? std::optional<qint64>(offset + size) : std::nullopt;
        offset += size;
    }
    return std::nullopt;
}

// Exiv2 gives up on a whole CR3 when any box after the movie header is damaged,
// although the Exif it reads (the CMT boxes) lies inside that header: read it alone.
ImagePointer openMovieHeader(const QString &path)
{
    constexpr qint64 limit = 16 * 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.peek(8).sliced(4) != "ftyp")
        return nullptr;
    const auto end = movieHeaderEnd(file, std::min(limit, file.size()));
    if (!end || !file.seek(0))
        return nullptr;
    const QByteArray bytes = file.read(*end);
    if (bytes.size() != *end)
        return nullptr;
    try {
        return readMetadata(
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size())));
    } catch (...) {
        return nullptr;
    }
}

// A JPEG's metadata and size lie in the segments before its first scan. Exiv2 reads them
// from the file in small steps, which the kernel's read-ahead turns into a megabyte or more
// of picture read from the disk for every photo of an opened folder: the head is read here
// with read-ahead off instead (starting from the file's head, read already), growing until
// it reaches the scan. None when the file is no JPEG or its head is damaged or larger than
// camera and editor heads ever are.
ImagePointer openJpegHead(const QString &path, const FileHead &start)
{
    constexpr qint64 mostHead = 16 * 1024 * 1024;
    // A head with an XMP packet may be the first Exiv2 reads: two readers starting the XMP
    // toolkit at once crash it.
    initialiseExiv2();
    QFile file(path);
    QByteArray head = start.bytes;
    for (qint64 wanted = headBytes; wanted <= mostHead; wanted *= 4) {
        if (head.size() < wanted && !start.isWhole()) {
            if (!file.isOpen()) {
                if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(head.size()))
                    return nullptr;
                ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_RANDOM);
            }
            head += file.read(wanted - head.size());
        }
        const JpegSegments::Walk walk = JpegSegments::walk(head);
        if (walk.stop == JpegSegments::Stop::Scan) {
            try {
                return readMetadata(
                    Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(head.constData()), long(walk.end + 2)));
            } catch (...) {
                return nullptr;
            }
        }
        const bool cutShort = walk.stop == JpegSegments::Stop::EndOfData || walk.stop == JpegSegments::Stop::BadLength;
        if (!cutShort || head.size() < wanted)
            return nullptr;
    }
    return nullptr;
}

// The TIFF structure of a HEIF file's Exif item, as Exiv2 decodes a JPEG's Exif segment.
void setExifItem(Exiv2::Image &image, QByteArrayView file)
{
    const auto exif = HeifItemBoxes::data(file, HeifItemBoxes::Kind::Exif);
    const auto start = exif ? HeifItemBoxes::exifTiffStart(*exif) : std::nullopt;
    if (!start)
        return;
    try {
        Exiv2::ExifData decoded;
        Exiv2::ExifParser::decode(decoded, reinterpret_cast<const Exiv2::byte *>(exif->constData()) + *start,
                                  uint32_t(exif->size() - *start));
        image.setExifData(decoded);
    } catch (...) {
        image.clearExifData();
    }
}

// A packet that does not parse stays readable as text, as Exiv2 keeps a JPEG's.
void setXmpItem(Exiv2::Image &image, QByteArrayView file)
{
    const auto xmp = HeifItemBoxes::data(file, HeifItemBoxes::Kind::Xmp);
    if (!xmp)
        return;
    try {
        image.setXmpPacket(xmp->toStdString());
    } catch (...) {
        image.clearXmpData();
    }
}

// A HEIF file's Exif and XMP, decoded by Exiv2's own parsers from the items our item
// boxes find: Debian's Exiv2 is built without ISO base media support and reads nothing
// from these files. They land in a metadata-only image of Exiv2's own format, so every
// reader takes a HEIF file's facts, rating and serial number as it takes a JPEG's. Each
// item is decoded on its own: damaged Exif keeps the XMP, and the other way round.
ImagePointer openHeifItems(const QString &path)
{
    // Mapped, not read: only the pages of the meta box and the two items are touched.
    QFile file(path);
    const uchar *mapped = file.open(QIODevice::ReadOnly) && file.size() > 0 ? file.map(0, file.size()) : nullptr;
    if (!mapped)
        return nullptr;
    const QByteArrayView bytes(mapped, file.size());
    try {
        ImagePointer image(Exiv2::ImageFactory::create(Exiv2::ImageType::exv).release());
        setExifItem(*image, bytes);
        setXmpItem(*image, bytes);
        return image;
    } catch (...) {
        return nullptr;
    }
}

// The image reads from `head` for as long as it lives when the head holds the whole file.
ImagePointer openImage(const QString &path, PhotoSignature::Kind kind, const FileHead &head)
{
    initialiseExiv2();
    if (kind == PhotoSignature::Kind::Heif)
        return openHeifItems(path);
    try {
        // From memory: no second open, no mapping to tear down, no read per tag.
        if (head.isWhole())
            return readMetadata(Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(head.bytes.constData()),
                                                          long(head.bytes.size())));
        return readMetadata(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()));
    } catch (...) {
        return openMovieHeader(path);
    }
}

// ---- values ---------------------------------------------------------------------------

QString valueText(const Exiv2::Value &value)
{
    std::string raw = value.toString();
    if (const auto nul = raw.find('\0'); nul != std::string::npos)
        raw.resize(nul);
    return QString::fromStdString(raw);
}

std::optional<double> rational(const Exiv2::Value &value, long n)
{
    const Exiv2::Rational r = value.toRational(n);
    if (r.second == 0)
        return std::nullopt;
    return double(r.first) / double(r.second);
}

bool isRationalType(Exiv2::TypeId type)
{
    return type == Exiv2::unsignedRational || type == Exiv2::signedRational || type == Exiv2::tiffFloat
        || type == Exiv2::tiffDouble;
}

bool isIntegerType(Exiv2::TypeId type)
{
    return type == Exiv2::unsignedByte || type == Exiv2::unsignedShort || type == Exiv2::unsignedLong
        || type == Exiv2::signedByte || type == Exiv2::signedShort || type == Exiv2::signedLong
        || type == Exiv2::tiffIfd;
}

QVariant valueNumber(const Exiv2::Value &value, long n)
{
    if (isRationalType(value.typeId())) {
        const auto v = value.typeId() == Exiv2::tiffFloat || value.typeId() == Exiv2::tiffDouble
            ? std::optional<double>(value.toFloat(n))
            : rational(value, n);
        return v && std::isfinite(*v) ? QVariant(*v) : QVariant();
    }
    return QVariant(qint64(value.toLong(n)));
}

QVariant numbers(const Exiv2::Value &value)
{
    QVariantList list;
    for (long i = 0; i < value.count(); ++i) {
        const QVariant v = valueNumber(value, i);
        if (!v.isValid())
            return {};
        list.append(v);
    }
    return list;
}

// Texts as texts, single numbers as numbers, several numbers as a list, comments decoded
// from their character-set prefix; other undefined bytes are left out.
QVariant natural(const Exiv2::Value &value)
{
    const Exiv2::TypeId type = value.typeId();
    // (the type rather than a dynamic_cast, whose type information would be Exiv2's data,
    // which the program's link cannot leave until Exiv2 is loaded)
    if (type == Exiv2::comment)
        return QString::fromStdString(static_cast<const Exiv2::CommentValue &>(value).comment());
    if (type == Exiv2::asciiString || type == Exiv2::string)
        return valueText(value);
    if ((isIntegerType(type) || isRationalType(type)) && value.count() > 0)
        return value.count() == 1 ? valueNumber(value, 0) : numbers(value);
    return {};
}

// GPS latitude or longitude: degrees, minutes and seconds as three rationals.
QVariant degrees(const Exiv2::Value &value)
{
    if (value.count() < 3)
        return {};
    const auto d = rational(value, 0), m = rational(value, 1), s = rational(value, 2);
    if (!d || !m || !s)
        return {};
    return *d + *m / 60.0 + *s / 3600.0;
}

// GPS time of day: hours, minutes and seconds as three rationals, written HH:mm:ss with
// the fraction of a second only when there is one.
QVariant timeOfDay(const Exiv2::Value &value)
{
    if (value.count() < 3)
        return {};
    const auto h = rational(value, 0), m = rational(value, 1), s = rational(value, 2);
    if (!h || !m || !s || *h < 0 || *m < 0 || *s < 0)
        return {};
    const bool whole = *s == std::floor(*s);
    QString seconds = whole ? QString::asprintf("%02d", int(*s)) : QString::asprintf("%05.2f", *s);
    return QString::asprintf("%02d:%02d:", int(*h), int(*m)) + seconds;
}

enum class Dictionary { Tiff, Exif, ExifAux, Gps };
enum class Conversion { Natural, List, First, Degrees, TimeOfDay };

struct Mapping
{
    const char *key;
    Dictionary dictionary;
    const char *name;
    Conversion conversion = Conversion::Natural;
};

// Where each property comes from. Several keys may fill one name; the first present wins
// (the maker-note rows stand in for the platform's auxiliary Exif dictionary).
const Mapping mappings[] = {
    {"Exif.Image.Make", Dictionary::Tiff, "Make"},
    {"Exif.Image.Model", Dictionary::Tiff, "Model"},
    {"Exif.Image.Software", Dictionary::Tiff, "Software"},
    {"Exif.Image.Artist", Dictionary::Tiff, "Artist"},
    {"Exif.Image.ImageDescription", Dictionary::Tiff, "ImageDescription"},
    {"Exif.Image.Copyright", Dictionary::Tiff, "Copyright"},
    {"Exif.Image.Orientation", Dictionary::Tiff, "Orientation"},
    {"Exif.Image.DateTimeOriginal", Dictionary::Tiff, "DateTimeOriginal"},
    {"Exif.Photo.DateTimeOriginal", Dictionary::Exif, "DateTimeOriginal"},
    {"Exif.Photo.SubSecTimeOriginal", Dictionary::Exif, "SubsecTimeOriginal"},
    {"Exif.Photo.ExposureTime", Dictionary::Exif, "ExposureTime"},
    {"Exif.Photo.FNumber", Dictionary::Exif, "FNumber"},
    {"Exif.Photo.ISOSpeedRatings", Dictionary::Exif, "ISOSpeedRatings", Conversion::List},
    {"Exif.Photo.FocalLength", Dictionary::Exif, "FocalLength"},
    {"Exif.Photo.FocalLengthIn35mmFilm", Dictionary::Exif, "FocalLenIn35mmFilm"},
    {"Exif.Photo.ExposureBiasValue", Dictionary::Exif, "ExposureBiasValue"},
    {"Exif.Photo.ExposureProgram", Dictionary::Exif, "ExposureProgram"},
    {"Exif.Photo.Flash", Dictionary::Exif, "Flash"},
    {"Exif.Photo.MeteringMode", Dictionary::Exif, "MeteringMode"},
    {"Exif.Photo.WhiteBalance", Dictionary::Exif, "WhiteBalance"},
    {"Exif.Photo.LightSource", Dictionary::Exif, "LightSource"},
    {"Exif.Photo.BodySerialNumber", Dictionary::Exif, "BodySerialNumber"},
    {"Exif.Photo.LensModel", Dictionary::Exif, "LensModel"},
    {"Exif.Photo.CameraOwnerName", Dictionary::Exif, "CameraOwnerName"},
    {"Exif.Photo.UserComment", Dictionary::Exif, "UserComment"},
    {"Exif.Photo.ImageUniqueID", Dictionary::Exif, "ImageUniqueID"},
    {"Exif.Canon.OwnerName", Dictionary::ExifAux, "OwnerName"},
    {"Exif.Image.CameraSerialNumber", Dictionary::ExifAux, "SerialNumber"}, // DNG
    // A CRW file's field holds a second number after the serial.
    {"Exif.Canon.SerialNumber", Dictionary::ExifAux, "SerialNumber", Conversion::First},
    {"Exif.Nikon3.SerialNumber", Dictionary::ExifAux, "SerialNumber"},
    {"Exif.Nikon3.SerialNO", Dictionary::ExifAux, "SerialNumber"},
    {"Exif.OlympusEq.SerialNumber", Dictionary::ExifAux, "SerialNumber"},
    {"Exif.Sigma.SerialNumber", Dictionary::ExifAux, "SerialNumber"},
    {"Exif.Canon.LensModel", Dictionary::ExifAux, "LensModel"},
    {"Exif.Canon.FileNumber", Dictionary::ExifAux, "ImageNumber"},
    {"Exif.Nikon3.ShutterCount", Dictionary::ExifAux, "ImageNumber"},
    {"Exif.GPSInfo.GPSLatitude", Dictionary::Gps, "Latitude", Conversion::Degrees},
    {"Exif.GPSInfo.GPSLatitudeRef", Dictionary::Gps, "LatitudeRef"},
    {"Exif.GPSInfo.GPSLongitude", Dictionary::Gps, "Longitude", Conversion::Degrees},
    {"Exif.GPSInfo.GPSLongitudeRef", Dictionary::Gps, "LongitudeRef"},
    {"Exif.GPSInfo.GPSAltitude", Dictionary::Gps, "Altitude"},
    {"Exif.GPSInfo.GPSDateStamp", Dictionary::Gps, "DateStamp"},
    {"Exif.GPSInfo.GPSTimeStamp", Dictionary::Gps, "TimeStamp", Conversion::TimeOfDay},
    {"Exif.GPSInfo.GPSSatellites", Dictionary::Gps, "Satellites"},
    {"Exif.GPSInfo.GPSSpeed", Dictionary::Gps, "Speed"},
    {"Exif.GPSInfo.GPSTrack", Dictionary::Gps, "Track"},
    {"Exif.GPSInfo.GPSMapDatum", Dictionary::Gps, "MapDatum"},
};

using MappedValues = std::array<const Exiv2::Value *, std::size(mappings)>;

// Each mapping's value, the first of its key as findKey finds it, all in one pass over the
// data: finding them one by one walks all of it again for every mapping, making each
// datum's key text anew every time.
MappedValues mappedValues(const Exiv2::ExifData &exif)
{
    // The keys as Exiv2 spells them (which findKey compares), made once.
    static const std::unordered_map<std::string, std::size_t> indexes = [] {
        std::unordered_map<std::string, std::size_t> made;
        for (std::size_t index = 0; index < std::size(mappings); ++index)
            made.emplace(Exiv2::ExifKey(mappings[index].key).key(), index);
        return made;
    }();
    MappedValues found{};
    for (const Exiv2::Exifdatum &datum : exif) {
        const auto index = indexes.find(datum.key());
        if (index != indexes.end() && !found[index->second])
            found[index->second] = &datum.value();
    }
    return found;
}

// Facts that editors and scanners keep outside Exif, read where a file lacks them there.
// The legacy IPTC block's date and time come in Exiv2's text forms of them.
struct TextMapping
{
    const char *key;
    const char *name;
};

const TextMapping xmpMappings[] = {
    {"Xmp.exif.DateTimeOriginal", "DateTimeOriginal"},
    {"Xmp.photoshop.DateCreated", "DateCreated"},
    {"Xmp.tiff.Make", "Make"},
    {"Xmp.tiff.Model", "Model"},
    // The position the photo tools write into a JPEG's, TIFF's or HEIC's own packet.
    {"Xmp.exif.GPSLatitude", "GPSLatitude"},
    {"Xmp.exif.GPSLongitude", "GPSLongitude"},
};

const TextMapping iptcMappings[] = {
    {"Iptc.Application2.DateCreated", "DateCreated"},
    {"Iptc.Application2.TimeCreated", "TimeCreated"},
};

// The texts of `mappings` that Exiv2's XMP or IPTC data holds, empty ones left out.
template <typename Key, typename Data, std::size_t count>
QVariantMap texts(const Data &data, const TextMapping (&mappings)[count])
{
    QVariantMap found;
    for (const TextMapping &mapping : mappings) {
        const auto datum = data.findKey(Key(mapping.key));
        if (datum == data.end())
            continue;
        if (const std::string value = datum->toString(); !value.empty())
            found.insert(QLatin1String(mapping.name), QString::fromStdString(value));
    }
    return found;
}

QVariant converted(const Exiv2::Value &value, Conversion conversion)
{
    switch (conversion) {
    case Conversion::Natural:
        return natural(value);
    case Conversion::List:
        return numbers(value);
    case Conversion::First:
        return isIntegerType(value.typeId()) && value.count() > 1 ? valueNumber(value, 0) : natural(value);
    case Conversion::Degrees:
        return degrees(value);
    case Conversion::TimeOfDay:
        return timeOfDay(value);
    }
    return {};
}

QVariantMap &dictionary(ImageSource::Properties &properties, Dictionary which)
{
    switch (which) {
    case Dictionary::Tiff:
        return properties.tiff;
    case Dictionary::Exif:
        return properties.exif;
    case Dictionary::ExifAux:
        return properties.exifAux;
    case Dictionary::Gps:
        return properties.gps;
    }
    return properties.tiff;
}

// The description of an embedded ICC profile, as colour-managed programs show its name.
QString profileName(Exiv2::Image &image)
{
    if (!image.iccProfileDefined())
        return {};
    const Exiv2::DataBuf *profile = image.iccProfile();
    if (!profile || !profile->pData_ || profile->size_ <= 0)
        return {};
    return ColorProfiles::description(
        QByteArray::fromRawData(reinterpret_cast<const char *>(profile->pData_), qsizetype(profile->size_)));
}

bool isRaw(const QString &path)
{
    return FileKinds::rawExtensions().contains(QFileInfo(path).suffix().toLower());
}

// Exiv2 takes a HEIF file's size from its Exif, which an export may carry over from a
// larger original, and a RAW file's from directories that count the sensor's masked
// borders: the decoders' own size wins there. Elsewhere it stands in where Exiv2 read none.
// A RAW file that LibRaw cannot open keeps Exiv2's size, never that of the preview its
// first TIFF directory may describe.
std::optional<QSize> pictureSize(const Exiv2::Image *image, const QString &path, bool heif, const FileHead &head)
{
    if (isRaw(path)) {
        if (const auto rendered = ImageDecoders::rawSize(path, head))
            return rendered;
    }
    const QSize read = image ? QSize(image->pixelWidth(), image->pixelHeight()) : QSize();
    const bool readSize = read.width() > 0 && read.height() > 0;
    if (readSize && !heif)
        return read;
    if (const auto decoded = ImageDecoders::size(path))
        return decoded;
    return readSize ? std::optional<QSize>(read) : std::nullopt;
}

// The serial number of an older Olympus camera (the E-1's generation), whose maker note
// keeps it in a directory that Exiv2 reads only as bytes; Exiv2 tells where the note lies.
std::optional<QString> olympusSerial(const Exiv2::ExifData &exif)
{
    const auto note = exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
    const auto offset = exif.findKey(Exiv2::ExifKey("Exif.MakerNote.Offset"));
    const auto order = exif.findKey(Exiv2::ExifKey("Exif.MakerNote.ByteOrder"));
    if (note == exif.end() || offset == exif.end() || order == exif.end() || note->size() <= 0)
        return std::nullopt;
    QByteArray bytes(qsizetype(note->size()), '\0');
    note->copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::invalidByteOrder);
    return OlympusMakerNote::serialNumber(bytes, offset->toLong(), order->toString() == "II");
}

void insertSize(ImageSource::Properties &properties, QSize size)
{
    properties.top.insert(QStringLiteral("PixelWidth"), qint64(size.width()));
    properties.top.insert(QStringLiteral("PixelHeight"), qint64(size.height()));
}

// The properties that the Exif values of `mappings` and IFD0's resolution give.
ImageSource::Properties exifProperties(const MappedValues &values, const Exiv2::Value *resolution)
{
    ImageSource::Properties properties;
    for (std::size_t index = 0; index < std::size(mappings); ++index) {
        const Mapping &mapping = mappings[index];
        QVariantMap &target = dictionary(properties, mapping.dictionary);
        if (!values[index] || target.contains(QLatin1String(mapping.name)))
            continue;
        if (const QVariant value = converted(*values[index], mapping.conversion); value.isValid())
            target.insert(QLatin1String(mapping.name), value);
    }
    if (const QVariant orientation = properties.tiff.value(QStringLiteral("Orientation"));
        orientation.typeId() == QMetaType::LongLong)
        properties.top.insert(QStringLiteral("Orientation"), orientation);
    if (resolution) {
        if (const QVariant dpi = natural(*resolution); dpi.canConvert<double>() && dpi.typeId() != QMetaType::QString)
            properties.top.insert(QStringLiteral("DPIWidth"), dpi);
    }
    return properties;
}

const char *const resolutionKey = "Exif.Image.XResolution";

ImageSource::Properties readProperties(Exiv2::Image &image, const QString &path, bool heif, const FileHead &head)
{
    const Exiv2::ExifData &exif = image.exifData();
    const auto resolution = exif.findKey(Exiv2::ExifKey(resolutionKey));
    ImageSource::Properties properties =
        exifProperties(mappedValues(exif), resolution != exif.end() ? &resolution->value() : nullptr);
    if (!properties.exifAux.contains(QStringLiteral("SerialNumber"))) {
        if (const auto serial = olympusSerial(exif))
            properties.exifAux.insert(QStringLiteral("SerialNumber"), *serial);
    }
    // Programs that keep the body's serial number only in XMP (Lightroom's exports, say).
    if (!properties.exifAux.contains(QStringLiteral("SerialNumber"))) {
        const Exiv2::XmpData &xmp = image.xmpData();
        const auto serial = xmp.findKey(Exiv2::XmpKey("Xmp.aux.SerialNumber"));
        if (serial != xmp.end() && !serial->toString().empty())
            properties.exifAux.insert(QStringLiteral("SerialNumber"), QString::fromStdString(serial->toString()));
    }
    properties.xmp = texts<Exiv2::XmpKey>(image.xmpData(), xmpMappings);
    properties.iptc = texts<Exiv2::IptcKey>(image.iptcData(), iptcMappings);
    properties.hasExif = std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum &d) {
        return d.groupName() == "Photo";
    });

    if (const auto size = pictureSize(&image, path, heif, head))
        insertSize(properties, *size);
    if (const QString profile = profileName(image); !profile.isEmpty())
        properties.top.insert(QStringLiteral("ProfileName"), profile);
    return properties;
}

const char *const pixelKeys[] = {"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension"};

// The size Exiv2 gives a CR2 file (which its first bytes name) that LibRaw cannot open: its
// Exif directory's pixel dimensions.
std::optional<QSize> exiv2Cr2Size(QByteArrayView head, const Exiv2::Value *width, const Exiv2::Value *height)
{
    if (!head.sliced(8).startsWith(QByteArrayView("CR\x02\0", 4)) || !width || !height || width->count() == 0
        || height->count() == 0)
        return std::nullopt;
    const QSize size(int(width->toLong(0)), int(height->toLong(0)));
    return size.width() > 0 && size.height() > 0 ? std::optional(size) : std::nullopt;
}

// A RAW file's properties read from its head without Exiv2 (TiffExif), when its TIFF
// structure is a plain one there and its size is known; else none, and Exiv2 reads it.
std::optional<ImageSource::Properties> walkedRawProperties(const QString &path, const FileHead &head)
{
    // The keys of `mappings`, then the resolution's and the pixel dimensions'.
    static const std::vector<Exiv2::ExifKey> keys = [] {
        std::vector<Exiv2::ExifKey> made;
        for (const Mapping &mapping : mappings)
            made.emplace_back(mapping.key);
        made.emplace_back(resolutionKey);
        for (const char *key : pixelKeys)
            made.emplace_back(key);
        return made;
    }();
    constexpr std::size_t resolution = std::size(mappings);
    if (!isRaw(path) || head.bytes.size() < 16)
        return std::nullopt;
    const std::optional<TiffExif::Values> read = TiffExif::read(head.bytes, keys);
    if (!read)
        return std::nullopt;
    std::optional<QSize> size = ImageDecoders::rawSize(path, head);
    if (!size)
        size = exiv2Cr2Size(head.bytes, read->values[resolution + 1].get(), read->values[resolution + 2].get());
    if (!size)
        return std::nullopt;
    MappedValues values{};
    for (std::size_t index = 0; index < values.size(); ++index)
        values[index] = read->values[index].get();
    ImageSource::Properties properties = exifProperties(values, read->values[resolution].get());
    properties.hasExif = read->hasExif;
    insertSize(properties, *size);
    return properties;
}

// ---- previews -------------------------------------------------------------------------

bool isJpegOrTiff(const Exiv2::PreviewProperties &preview)
{
    return preview.mimeType_ == "image/jpeg" || preview.mimeType_ == "image/tiff";
}

// One embedded preview: from Exiv2's list, a large thumbnail of a JPEG's Multi-Picture
// segment (which Exiv2 does not list), or the one LibRaw finds in a RAW file (Exiv2 misses
// the large JPEGs of several RAW formats, CR3's among them) when it is neither.
struct Candidate
{
    QSize pixels;
    std::optional<Exiv2::PreviewProperties> exiv2;
    std::optional<MultiPicture::Image> multiPicture;
};

std::optional<Candidate> choosePreview(const QList<Candidate> &candidates, int maxPixel)
{
    QList<int> longSides;
    for (const Candidate &candidate : candidates)
        longSides.append(std::max(candidate.pixels.width(), candidate.pixels.height()));
    const qsizetype chosen = PreviewChoice::best(longSides, maxPixel);
    return chosen < 0 ? std::nullopt : std::optional<Candidate>(candidates[chosen]);
}

QImage decodePreview(const Exiv2::PreviewImage &preview, int maxPixel)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(preview.pData()), qsizetype(preview.size()));
    return preview.mimeType() == "image/tiff" ? ImageDecoders::tiff(bytes, maxPixel)
                                              : ImageDecoders::jpeg(bytes, maxPixel);
}

// A packet's text, none when its bytes are not UTF-8: replacement characters in their
// place would reach the sidecar that starts from it.
std::optional<QString> strictUtf8(const std::string &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return utf8.hasError() ? std::nullopt : std::optional<QString>(std::move(text));
}

// What a file that Exiv2 cannot read still tells: the size in its picture's header.
std::optional<ImageSource::Properties> sizeOnly(const QString &path, bool heif, const FileHead &head)
{
    const auto size = pictureSize(nullptr, path, heif, head);
    if (!size)
        return std::nullopt;
    ImageSource::Properties properties;
    insertSize(properties, *size);
    return properties;
}

} // namespace

struct ImageSource::Private
{
    QString path;
    // Read once; declared before the images, which may read from it as long as they live.
    std::optional<FileHead> head;
    bool kindRead = false;
    std::optional<PhotoSignature::Kind> kind;
    bool opened = false;
    ImagePointer image;
    bool jpegHeadRead = false;
    ImagePointer jpegHead;
    std::optional<Properties> properties;
    bool propertiesRead = false;

    const FileHead &fileHead()
    {
        if (!head)
            head = FileHead::read(path, headBytes);
        return *head;
    }

    // The one gate before any library parses the file: a file whose content is not the
    // picture its extension promises is no photo to any reader.
    bool isPhoto()
    {
        if (!kindRead) {
            kindRead = true;
            kind = PhotoSignature::fittingKind(path, fileHead().bytes);
        }
        return kind.has_value();
    }

    bool isHeif() { return isPhoto() && *kind == PhotoSignature::Kind::Heif; }

    Exiv2::Image *metadata()
    {
        if (!opened) {
            opened = true;
            if (isPhoto())
                image = openImage(path, *kind, fileHead());
        }
        return image.get();
    }

    // The tags Exiv2 reads: a JPEG's from its head alone (openJpegHead), unless the whole
    // file is open already or its head can't be walked. The previews beyond a JPEG's picture
    // need the whole file (metadata()).
    Exiv2::Image *tags()
    {
        if (!opened && !jpegHeadRead) {
            jpegHeadRead = true;
            if (isPhoto() && *kind == PhotoSignature::Kind::Jpeg)
                jpegHead = openJpegHead(path, fileHead());
        }
        return jpegHead && !image ? jpegHead.get() : metadata();
    }

    int orientation()
    {
        const auto &props = propertiesOf();
        return props ? int(props->top.value(QStringLiteral("Orientation"), 1).toLongLong()) : 1;
    }

    const std::optional<Properties> &propertiesOf()
    {
        if (!propertiesRead) {
            propertiesRead = true;
            if (isPhoto())
                properties = walkedRawProperties(path, fileHead());
            if (!properties)
                properties = exiv2Properties();
            // A damaged file whose metadata Exiv2 gives up on still has a size.
            if (!properties && isPhoto())
                properties = sizeOnly(path, isHeif(), fileHead());
        }
        return properties;
    }

    std::optional<Properties> exiv2Properties()
    {
        Exiv2::Image *source = tags();
        if (!source)
            return std::nullopt;
        try {
            return readProperties(*source, path, isHeif(), fileHead());
        } catch (...) {
            return std::nullopt;
        }
    }

    std::optional<QSize> storedSize()
    {
        const auto &props = propertiesOf();
        if (!props)
            return std::nullopt;
        const auto width = props->top.value(QStringLiteral("PixelWidth")).toLongLong();
        const auto height = props->top.value(QStringLiteral("PixelHeight")).toLongLong();
        return width > 0 && height > 0 ? std::optional(QSize(int(width), int(height))) : std::nullopt;
    }

    QImage embeddedPreview(int maxPixel)
    {
        QList<Candidate> candidates;
        std::optional<Exiv2::PreviewManager> manager;
        try {
            if (Exiv2::Image *source = metadata()) {
                manager.emplace(*source);
                for (const auto &preview : manager->getPreviewProperties()) {
                    if (isJpegOrTiff(preview) && preview.size_ > 0)
                        candidates.append({QSize(int(preview.width_), int(preview.height_)), preview, std::nullopt});
                }
            }
        } catch (...) {
            manager.reset();
        }
        // Mapped, not read: only the pages of the thumbnail chosen are touched.
        QFile file(path);
        const uchar *mapped = file.open(QIODevice::ReadOnly) && file.size() > 0 ? file.map(0, file.size()) : nullptr;
        const QByteArrayView bytes(mapped, mapped ? file.size() : 0);
        for (const MultiPicture::Image &image : MultiPicture::largeThumbnails(bytes))
            candidates.append({image.pixels, std::nullopt, image});
        if (isRaw(path)) {
            if (const auto size = ImageDecoders::rawPreviewSize(path))
                candidates.append({*size, std::nullopt, std::nullopt});
        } else if (const auto photo = storedSize()) {
            // A RAW file keeps its previews whatever their shape: its rendered size counts
            // the sensor's edges, and nothing else would show it.
            candidates.removeIf([&](const Candidate &c) { return PreviewChoice::showsAnotherFrame(c.pixels, *photo); });
        }
        const auto chosen = choosePreview(candidates, maxPixel);
        if (!chosen)
            return {};
        if (chosen->multiPicture)
            return ImageDecoders::jpeg(bytes.sliced(chosen->multiPicture->offset, chosen->multiPicture->size), maxPixel);
        if (!chosen->exiv2)
            return ImageDecoders::rawPreview(path, maxPixel);
        try {
            return decodePreview(manager->getPreviewImage(*chosen->exiv2), maxPixel);
        } catch (...) {
            return {};
        }
    }
};

ImageSource::ImageSource(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
}

ImageSource::~ImageSource() = default;

const QString &ImageSource::path() const
{
    return d->path;
}

const std::optional<ImageSource::Properties> &ImageSource::properties()
{
    return d->propertiesOf();
}

QImage ImageSource::thumbnail(int maxPixel, From from)
{
    if (!d->isPhoto())
        return {};
    // HEIF decoders apply the container's own rotation; every other picture is stored
    // unturned and takes the EXIF orientation here. A HEIF file's previews are its
    // thumbnail items, which spare decoding the whole image for a small picture.
    const bool heif = d->isHeif();
    QImage picture;
    if (from == From::EmbeddedPreview)
        picture = heif ? ImageDecoders::heifThumbnail(d->path, maxPixel) : d->embeddedPreview(maxPixel);
    // Rendering a RAW file takes seconds: only an explicit request for the image does it,
    // never the search for a preview.
    if (picture.isNull() && (from == From::Image || !isRaw(d->path)))
        picture = ImageDecoders::file(d->path, maxPixel);
    if (picture.isNull() || heif)
        return picture;
    return Orientation::fromExif(d->orientation()).apply(picture);
}

std::optional<QString> ImageSource::embeddedXMP()
{
    Exiv2::Image *source = d->tags();
    if (!source)
        return std::nullopt;
    try {
        const std::string &packet = source->xmpPacket();
        if (source->iptcData().empty())
            return packet.empty() ? std::nullopt : strictUtf8(packet);
        // The XMP wins where both hold a value, as the metadata working group's rules
        // say; IIM only fills the gaps.
        Exiv2::XmpData merged = source->xmpData();
        Exiv2::XmpData fromIptc;
        Exiv2::copyIptcToXmp(source->iptcData(), fromIptc);
        for (const Exiv2::Xmpdatum &datum : fromIptc) {
            if (merged.findKey(Exiv2::XmpKey(datum.key())) == merged.end())
                merged.add(datum);
        }
        std::string encoded;
        if (Exiv2::XmpParser::encode(encoded, merged) != 0 || encoded.empty())
            return packet.empty() ? std::nullopt : strictUtf8(packet);
        return strictUtf8(encoded);
    } catch (...) {
        return std::nullopt;
    }
}

QImage ImageSource::decodeJPEG(QByteArrayView jpeg, int maxPixel)
{
    return ImageDecoders::jpeg(jpeg, maxPixel);
}

QByteArray ImageSource::encodeJPEG(const QImage &image, int quality)
{
    return ImageDecoders::encodeJpeg(image, quality);
}

void ImageSource::prepareExiv2()
{
    initialiseExiv2();
}
