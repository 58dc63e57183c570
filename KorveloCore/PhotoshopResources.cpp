/*
 * Repairs Photoshop resource data in a JPEG where resources of odd size lack their padding byte.
 * padded() walks the segments before the first scan and passes each 0xED payload to fix(), which
 * copies it resource by resource and inserts the missing zeros. The first repair that fits ends
 * the walk with a new copy of the whole file; an empty result means that nothing was replaced.
 */
#include "KorveloCore/PhotoshopResources.h"

#include "KorveloCore/ByteReader.h"

#include <algorithm>

namespace PhotoshopResources {

namespace {

// The explicit length keeps the closing zero byte, which belongs to the signature.
const QByteArrayView signature("Photoshop 3.0\0", 14);

// These markers have no length field after them, so the walk steps over just their two bytes.
bool standsAlone(uchar marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

} // namespace

std::optional<QByteArray> fix(QByteArrayView payload)
{
    if (payload.size() <= signature.size() || !payload.startsWith(signature))
        return std::nullopt;
    QByteArray output = signature.toByteArray();
    bool changed = false;
    qint64 at = signature.size();
    while (ByteReader::fits(payload, at, 12) && ByteReader::hasBytes(payload, at, "8BIM")) {
        // The length byte and the name together, rounded up to even: a name of 0 characters takes
        // 2 bytes, one of 3 takes 4, one of 4 takes 6.
        const qint64 nameLength = (qint64(static_cast<uchar>(payload[at + 6])) + 2) & ~qint64(1);
        const auto size = ByteReader::be32(payload, at + 6 + nameLength);
        if (!size)
            return std::nullopt;
        const qint64 data = at + 10 + nameLength;
        if (!ByteReader::fits(payload, data, *size))
            return std::nullopt;
        const qint64 end = data + *size;
        output += payload.sliced(at, end - at);
        at = end;
        if (*size % 2 == 0)
            continue;
        // After an odd size, the next resource or the payload's end right here shows that the
        // padding is missing. Any other byte is taken as the padding and copied as it is.
        if (end == payload.size() || ByteReader::hasBytes(payload, end, "8BIM")) {
            output += '\0';
            changed = true;
        } else {
            output += payload[end];
            at = end + 1;
        }
    }
    const QByteArrayView rest = payload.sliced(at);
    if (rest.isEmpty())
        return changed ? std::optional<QByteArray>(output) : std::nullopt;
    // Trailing zeros are left out of the result, and this alone counts as a repair.
    if (std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\0'; }))
        return output;
    return changed ? std::optional<QByteArray>(output + rest.toByteArray()) : std::nullopt;
}

std::optional<QByteArray> padded(QByteArrayView jpeg)
{
    if (jpeg.size() <= 4 || !jpeg.startsWith(QByteArrayView("\xFF\xD8", 2)))
        return std::nullopt;
    qint64 at = 2;
    while (ByteReader::fits(jpeg, at, 2)) {
        if (static_cast<uchar>(jpeg[at]) != 0xFF)
            return std::nullopt;
        const auto marker = static_cast<uchar>(jpeg[at + 1]);
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt;
        if (standsAlone(marker)) {
            at += 2;
            continue;
        }
        const auto length = ByteReader::be16(jpeg, at + 2);
        if (!length || *length < 2 || !ByteReader::fits(jpeg, at + 2, *length))
            return std::nullopt;
        if (marker == 0xED) {
            const auto repaired = fix(jpeg.sliced(at + 4, *length - 2));
            // The 16-bit length counts its own two bytes, so a repaired payload may have at most
            // 65,533. A longer one is passed over and the walk goes on.
            if (repaired && repaired->size() + 2 < 65536) {
                const auto newLength = static_cast<quint16>(repaired->size() + 2);
                QByteArray result = jpeg.first(at + 2).toByteArray();
                result += char(newLength >> 8);
                result += char(newLength & 0xFF);
                result += *repaired;
                // The rest of the file resumes where the old segment ended, hence the old length.
                result += jpeg.sliced(at + 2 + *length);
                return result;
            }
        }
        at += 2 + *length;
    }
    return std::nullopt;
}

} // namespace PhotoshopResources
