#include "KorveloCore/FileFormats/PhotoshopResources.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/FileFormats/JpegSegments.h"

#include <algorithm>

namespace PhotoshopResources {

namespace {

const QByteArrayView signature("Photoshop 3.0\0", 14);

} // namespace

std::optional<QByteArray> fix(QByteArrayView payload)
{
    if (payload.size() <= signature.size() || !payload.startsWith(signature))
        return std::nullopt;
    QByteArray output = signature.toByteArray();
    bool changed = false;
    qint64 at = signature.size();
    while (ByteReader::fits(payload, at, 12) && ByteReader::hasBytes(payload, at, "8BIM")) {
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
    if (std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\0'; }))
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
        if (repaired && repaired->size() <= JpegSegments::mostPayload) {
            QByteArray result = jpeg.first(segment.offset).toByteArray();
            result += JpegSegments::segment(JpegSegments::APP13, *repaired);
            result += jpeg.sliced(segment.end());
            return result;
        }
    }
    return std::nullopt;
}

} // namespace PhotoshopResources
