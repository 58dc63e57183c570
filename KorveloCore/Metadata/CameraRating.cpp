/*
 * Looks for a photo's stars in stages: the metadata library (unless quick), an XMP packet lying
 * past the first read, the first 512 KiB, then up to 8 MiB. A stage that finds stars ends the
 * search. The stages after the first share one open file, whose position must be put back after
 * the packet is read. The cache wraps the full search and keys it by path and modification time.
 */
#include "KorveloCore/Metadata/CameraRating.h"
#include "KorveloCore/Metadata/CameraRating_Scan.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <mutex>

namespace CameraRating {

namespace {

// Most cameras keep every rating field in the first half megabyte. Fujifilm RAF files and
// files where nothing turned up are searched further, 8 MiB in all.
constexpr qint64 firstRead = 524'288;
// A packet of this size or more is not read on its own.
constexpr qint64 packetReadBelow = 4'194'304;
// With the first read this makes 524,288 + 7,864,320 = 8,388,608 bytes.
constexpr qint64 furtherRead = 7'864'320;

std::optional<int> inRange(std::optional<int> rating)
{
    return rating && *rating >= 0 && *rating <= 5 ? rating : std::nullopt;
}

// The rating in the file's embedded XMP as the metadata library finds it, wherever the
// format keeps the packet. Writers use the prefix "xmp", or "xap" in older files.
std::optional<int> fromMetadata(const QString &path)
{
    const std::optional<QString> packet = ImageSource(path).embeddedXMP();
    if (!packet)
        return std::nullopt;
    // The first prefix with a value decides: text that is no number, or a rating outside 0 to 5,
    // ends the lookup without trying the other.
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

// Reads the packet only when it reaches past `head`; one wholly inside is left to the scan of
// those bytes. Moves the file's position.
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
    // A rating of 0 isn't final here: the maker note or another field may still hold stars, so the
    // byte search goes on.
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
    // The packet read may have moved the position; the further read must continue exactly where
    // `bytes` ends.
    const bool resumed = file.seek(bytes.size());
    const Scan first = scan(bytes);
    if (first.stars > 0)
        return first.stars;
    const bool fujifilmRaw = bytes.startsWith("FUJIFILMCCD-RAW");
    // A field that was found but gives no stars settles the answer, except in Fujifilm RAF files.
    // Fewer bytes than asked for mean there is no more to search.
    if ((first.definite && !fujifilmRaw) || bytes.size() < firstRead || !resumed)
        return 0;
    bytes.resize(firstRead + furtherRead);
    const qint64 further = file.read(bytes.data() + firstRead, furtherRead);
    // A failed read returns -1 and counts as nothing read. The whole buffer is then scanned again,
    // so a field lying across the border of the two reads is found too.
    bytes.truncate(firstRead + std::max<qint64>(further, 0));
    return scan(bytes).stars;
}

int cached(const QString &path, const QDateTime &modified)
{
    static std::mutex cacheLock;
    static QHash<QString, int> cache;

    // The time counts in whole seconds; a file with a later modification second gets a new key and
    // is read again.
    const QString key = path + QLatin1Char('|') + QString::number(modified.toMSecsSinceEpoch() / 1000);
    {
        std::scoped_lock lock(cacheLock);
        if (const auto found = cache.constFind(key); found != cache.constEnd())
            return *found;
    }
    // Read without the lock, so a slow file doesn't hold up lookups of others.
    const int rating = read(path, false);
    std::scoped_lock lock(cacheLock);
    cache.insert(key, rating);
    return rating;
}

} // namespace CameraRating
