/*
 * Searches raw bytes for a rating, first as XMP text and then in TIFF structures, which the Tiff
 * class reads. Both searches tell "found, but no stars" (0) from "not found" (absent), and scan
 * turns that difference into its `definite` flag. Stars end a search at once, while a zero is only
 * remembered, since a later field may still give stars. The packet lookup is separate: it returns
 * only a place in the file, which may lie beyond the bytes at hand.
 */
#include "KorveloCore/Metadata/CameraRating_Scan.h"
#include "KorveloCore/Metadata/CameraRating_Tiff.h"

#include <cctype>

namespace CameraRating {

namespace {

constexpr int maximumExifHeaders = 16;
// Enough for a sign or a decimal: "5.000" is cut to "5.00" and still gives 5.
constexpr int maximumValueCharacters = 4;

// The number a rating value's first characters spell: an integer, else a decimal number
// truncated toward zero, else -1.
int ratingNumber(const QByteArray &characters)
{
    // "4" gives 4, "3.5" gives 3 and "-1" gives -1; empty text fails both conversions and gives
    // -1.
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
    // Anything else after the key means a longer name, such as xmp:RatingPercent, or a form not
    // read here.
    if (afterKey < bytes.size() && bytes.at(afterKey) == '>')
        return afterKey + 1;
    if (afterKey + 1 < bytes.size() && bytes.at(afterKey) == '=' && (bytes.at(afterKey + 1) == '"' || bytes.at(afterKey + 1) == '\''))
        return afterKey + 2;
    return -1;
}

std::optional<int> fromTiffs(const QByteArray &bytes)
{
    bool found = false;
    // True ends the search with this rating; a zero only sets `found`.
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
    // The length is given because the header ends in two zero bytes, at which a plain C string
    // would stop.
    const QByteArray exifHeader("Exif\0\0", 6);
    qsizetype at = bytes.indexOf(exifHeader);
    for (int seen = 0; at >= 0 && seen < maximumExifHeaders; ++seen, at = bytes.indexOf(exifHeader, at + exifHeader.size())) {
        const qint64 header = at + exifHeader.size();
        // The same six bytes can turn up by chance in other data, so a TIFF header must follow
        // directly.
        if (!isTiffHeader(bytes, header))
            continue;
        const std::optional<int> rating = Tiff(bytes, header).rating();
        if (consider(rating))
            return rating;
    }
    return found ? std::optional<int>(0) : std::nullopt;
}

} // namespace

std::optional<int> fromXmpText(const QByteArray &bytes)
{
    bool found = false;
    // All xmp:Rating places are tried before the first xap:Rating.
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
            // A closing tag matches the key too, but no number directly follows it in
            // </xmp:Rating><, so it gives -1 and the loop goes on.
            const int rating = ratingNumber(characters);
            if (rating >= 1 && rating <= 5)
                return rating;
            found = true;
        }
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

std::optional<PacketRange> xmpPacketRange(const QByteArray &bytes)
{
    if (bytes.size() < 8 || !(isTiffHeader(bytes, 0) || isOddTiffHeader(bytes, 0)))
        return std::nullopt;
    const Tiff tiff(bytes, 0);
    // The header is at 0, so bytes 4 to 7 hold IFD0's position and offsets need nothing added.
    const std::optional<quint32> ifd = tiff.u32(4);
    if (!ifd)
        return std::nullopt;
    for (const Tiff::Entry &entry : tiff.entries(*ifd)) {
        if (entry.tag != 700)
            continue;
        const std::optional<quint32> offset = tiff.u32(entry.field);
        // TIFF stores a value of up to four bytes in the field itself, so only a longer one has an
        // offset there.
        if (entry.count <= 4 || !offset)
            return std::nullopt;
        return PacketRange{*offset, entry.count};
    }
    return std::nullopt;
}

} // namespace CameraRating
