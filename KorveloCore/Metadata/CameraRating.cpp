#include "KorveloCore/Metadata/CameraRating.h"
#include "KorveloCore/Metadata/CameraRating_Tiff.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace CameraRating {

namespace {

// Most cameras keep every rating field in the first half megabyte. Fujifilm RAF files and
// files where nothing turned up are searched further, 8 MiB in all.
constexpr qint64 firstRead = 524'288;
constexpr qint64 packetReadBelow = 4'194'304;
constexpr qint64 furtherRead = 7'864'320;
constexpr int maximumExifHeaders = 16;
constexpr int maximumValueCharacters = 4;

struct Scan
{
    int stars = 0;
    bool definite = false; // a rating field was found, even one giving no stars
};

std::optional<int> inRange(std::optional<int> rating)
{
    return rating && *rating >= 0 && *rating <= 5 ? rating : std::nullopt;
}

// The number a rating value's first characters spell: an integer, else a decimal number
// truncated toward zero, else -1.
int ratingNumber(const QByteArray &characters)
{
    bool isInteger = false;
    const int integer = characters.toInt(&isInteger);
    if (isInteger)
        return integer;
    bool isDecimal = false;
    const double decimal = characters.toDouble(&isDecimal);
    if (isDecimal && decimal > -1e6 && decimal < 1e6)
        return int(decimal);
    return -1;
}

// A value starts after ="..., ='... or the ">" of an element.
qsizetype valueStart(const QByteArray &bytes, qsizetype afterKey)
{
    if (afterKey < bytes.size() && bytes.at(afterKey) == '>')
        return afterKey + 1;
    if (afterKey + 1 < bytes.size() && bytes.at(afterKey) == '=' && (bytes.at(afterKey + 1) == '"' || bytes.at(afterKey + 1) == '\''))
        return afterKey + 2;
    return -1;
}

std::optional<int> fromXmpText(const QByteArray &bytes)
{
    bool found = false;
    for (const QByteArray &key : {QByteArrayLiteral("xmp:Rating"), QByteArrayLiteral("xap:Rating")}) {
        for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + key.size())) {
            const qsizetype start = valueStart(bytes, at + key.size());
            if (start < 0)
                continue;
            QByteArray characters;
            for (qsizetype i = start; i < bytes.size() && characters.size() < maximumValueCharacters; ++i) {
                const char c = bytes.at(i);
                if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '.')
                    break;
                characters.append(c);
            }
            const int rating = ratingNumber(characters);
            if (rating >= 1 && rating <= 5)
                return rating;
            found = true;
        }
    }
    return found ? std::optional<int>(0) : std::nullopt;
}

std::optional<int> fromTiffs(const QByteArray &bytes)
{
    bool found = false;
    const auto consider = [&found](std::optional<int> rating) {
        if (rating && *rating > 0)
            return true;
        found = found || rating.has_value();
        return false;
    };
    if (bytes.size() > 8 && (isTiffHeader(bytes, 0) || isOddTiffHeader(bytes, 0))) {
        const std::optional<int> rating = Tiff(bytes, 0).rating();
        if (consider(rating))
            return rating;
    }
    const QByteArray exifHeader("Exif\0\0", 6);
    qsizetype at = bytes.indexOf(exifHeader);
    for (int seen = 0; at >= 0 && seen < maximumExifHeaders; ++seen, at = bytes.indexOf(exifHeader, at + exifHeader.size())) {
        const qint64 header = at + exifHeader.size();
        if (!isTiffHeader(bytes, header))
            continue;
        const std::optional<int> rating = Tiff(bytes, header).rating();
        if (consider(rating))
            return rating;
    }
    return found ? std::optional<int>(0) : std::nullopt;
}

Scan scan(const QByteArray &bytes)
{
    const std::optional<int> xmp = fromXmpText(bytes);
    if (xmp && *xmp >= 1 && *xmp <= 5)
        return {*xmp, true};
    const std::optional<int> tiff = fromTiffs(bytes);
    return {tiff && *tiff > 0 ? *tiff : 0, xmp.has_value() || tiff.has_value()};
}

struct PacketRange
{
    qint64 offset;
    qint64 count;
};

// The XMP packet that a TIFF-based file points to from IFD0 (tag 700).
std::optional<PacketRange> xmpPacketRange(const QByteArray &bytes)
{
    if (bytes.size() < 8 || !(isTiffHeader(bytes, 0) || isOddTiffHeader(bytes, 0)))
        return std::nullopt;
    const Tiff tiff(bytes, 0);
    const std::optional<quint32> ifd = tiff.u32(4);
    if (!ifd)
        return std::nullopt;
    for (const Tiff::Entry &entry : tiff.entries(*ifd)) {
        if (entry.tag != 700)
            continue;
        const std::optional<quint32> offset = tiff.u32(entry.field);
        if (entry.count <= 4 || !offset)
            return std::nullopt;
        return PacketRange{*offset, entry.count};
    }
    return std::nullopt;
}

// The rating in the file's embedded XMP as the metadata library finds it, wherever the
// format keeps the packet. Writers use the prefix "xmp", or "xap" in older files.
std::optional<int> fromMetadata(const QString &path)
{
    const std::optional<QString> packet = ImageSource(path).embeddedXMP();
    if (!packet)
        return std::nullopt;
    for (const char *prefix : {"xmp", "xap"}) {
        const std::optional<QString> text = XMP::value({QLatin1String(prefix), QStringLiteral("Rating"), XmpNamespace::xmp}, *packet);
        if (!text)
            continue;
        QStringView trimmed(*text);
        while (!trimmed.isEmpty() && (trimmed.front() == QLatin1Char(' ') || trimmed.front() == QLatin1Char('\t')))
            trimmed = trimmed.sliced(1);
        while (!trimmed.isEmpty() && (trimmed.back() == QLatin1Char(' ') || trimmed.back() == QLatin1Char('\t')))
            trimmed.chop(1);
        bool isNumber = false;
        const int rating = trimmed.toInt(&isNumber);
        return isNumber ? inRange(rating) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> fromOutlyingPacket(QFile &file, const QByteArray &head)
{
    const std::optional<PacketRange> packet = xmpPacketRange(head);
    if (!packet || packet->count >= packetReadBelow || packet->offset + packet->count <= head.size())
        return std::nullopt;
    if (!file.seek(packet->offset))
        return std::nullopt;
    return fromXmpText(file.read(packet->count));
}

} // namespace

int read(const QString &path, bool quick)
{
    if (!quick) {
        if (const std::optional<int> rating = fromMetadata(path); rating && *rating > 0)
            return *rating;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    QByteArray bytes = file.read(firstRead);
    if (bytes.isEmpty())
        return 0;
    if (const std::optional<int> rating = fromOutlyingPacket(file, bytes); rating && *rating > 0)
        return *rating;
    const bool resumed = file.seek(bytes.size());
    const Scan first = scan(bytes);
    if (first.stars > 0)
        return first.stars;
    const bool fujifilmRaw = bytes.startsWith("FUJIFILMCCD-RAW");
    if ((first.definite && !fujifilmRaw) || bytes.size() < firstRead || !resumed)
        return 0;
    bytes.resize(firstRead + furtherRead);
    const qint64 further = file.read(bytes.data() + firstRead, furtherRead);
    bytes.truncate(firstRead + std::max<qint64>(further, 0));
    return scan(bytes).stars;
}

int cached(const QString &path, const QDateTime &modified)
{
    static std::mutex cacheLock;
    static QHash<QString, int> cache;

    const QString key = path + QLatin1Char('|') + QString::number(modified.toMSecsSinceEpoch() / 1000);
    {
        std::scoped_lock lock(cacheLock);
        if (const auto found = cache.constFind(key); found != cache.constEnd())
            return *found;
    }
    const int rating = read(path, false);
    std::scoped_lock lock(cacheLock);
    cache.insert(key, rating);
    return rating;
}

} // namespace CameraRating
