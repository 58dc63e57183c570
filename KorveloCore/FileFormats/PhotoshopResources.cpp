/*
 * Repairs, reads and writes the 8BIM resource blocks of a JPEG's APP13 segments. padded() hands
 * APP13 payloads to fix() in turn, which copies the blocks and inserts missing pad bytes, and puts
 * the first result that fits back into the JPEG. resources() reads blocks into a list and
 * serialized() writes such a list, both without the signature. fix() and resources() walk with the
 * same block arithmetic, so a change to one belongs in the other.
 */
#include "KorveloCore/FileFormats/PhotoshopResources.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/FileFormats/JpegSegments.h"

namespace PhotoshopResources {

std::optional<QByteArray> fix(QByteArrayView payload)
{
    if (payload.size() <= signature.size() || !payload.startsWith(signature))
        return std::nullopt;
    QByteArray output = signature.toByteArray();
    bool changed = false;
    qint64 at = signature.size();
    while (ByteReader::fits(payload, at, 12) && ByteReader::hasBytes(payload, at, "8BIM")) {
        // Length byte plus name, rounded up to even: a length of 0 takes 2 bytes, 3 takes 4 and 4
        // takes 6.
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
        // An odd block directly followed by the next block or the end lacks its pad byte;
        // otherwise the byte there counts as the pad, whatever its value.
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
    // Dropping the zeros is itself a repair, so this returns even when no pad was added.
    if (ByteReader::onlyZerosFrom(payload, at))
        return output;
    return changed ? std::optional<QByteArray>(output + rest.toByteArray()) : std::nullopt;
}

std::optional<QByteArray> padded(QByteArrayView jpeg)
{
    if (jpeg.size() <= 4 || !JpegSegments::isJpeg(jpeg))
        return std::nullopt;
    // Segments after a damaged one are never reached: the walk stops there.
    for (const JpegSegments::Segment &segment : JpegSegments::walk(jpeg).segments) {
        if (segment.marker != JpegSegments::APP13)
            continue;
        const auto repaired = fix(jpeg.sliced(segment.payloadOffset(), segment.payloadSize()));
        // Added pads can push a payload past what one segment holds; that segment then stays as it
        // is and the search goes on.
        if (repaired && repaired->size() <= JpegSegments::mostPayload) {
            QByteArray result = jpeg.first(segment.offset).toByteArray();
            result += JpegSegments::segment(JpegSegments::APP13, *repaired);
            result += jpeg.sliced(segment.end());
            return result;
        }
    }
    return std::nullopt;
}

std::optional<QList<Resource>> resources(QByteArrayView blocks)
{
    QList<Resource> found;
    qint64 at = 0;
    while (ByteReader::fits(blocks, at, 12) && ByteReader::hasBytes(blocks, at, "8BIM")) {
        const qint64 nameLength = (qint64(static_cast<uchar>(blocks[at + 6])) + 2) & ~qint64(1);
        const auto size = ByteReader::be32(blocks, at + 6 + nameLength);
        const qint64 data = at + 10 + nameLength;
        if (!size || !ByteReader::fits(blocks, data, *size))
            return std::nullopt;
        found.append({*ByteReader::be16(blocks, at + 4), blocks.sliced(at + 6, nameLength).toByteArray(),
                      blocks.sliced(data, *size).toByteArray()});
        at = data + *size;
        if (*size % 2 == 1 && at < blocks.size() && !ByteReader::hasBytes(blocks, at, "8BIM"))
            ++at;
    }
    if (!ByteReader::onlyZerosFrom(blocks, at))
        return std::nullopt;
    return found;
}

QByteArray serialized(const QList<Resource> &resources)
{
    QByteArray blocks;
    for (const Resource &resource : resources) {
        const qint64 size = resource.data.size();
        const char head[] = {'8', 'B', 'I', 'M', char(resource.id >> 8), char(resource.id)};
        blocks += QByteArrayView(head, 6);
        // The name goes out as stored, so an unnamed resource must carry two zero bytes here, not
        // an empty array.
        blocks += resource.name;
        const char length[] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
        blocks += QByteArrayView(length, 4);
        blocks += resource.data;
        // The pad is not counted in the length: 3 data bytes are written as length 3 and 4 bytes.
        if (size % 2 == 1)
            blocks += '\0';
    }
    return blocks;
}

} // namespace PhotoshopResources
