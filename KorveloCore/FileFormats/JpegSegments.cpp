#include "KorveloCore/FileFormats/JpegSegments.h"

#include "KorveloCore/Support/ByteReader.h"

namespace JpegSegments {

namespace {

bool standsAlone(quint8 marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= SOI);
}

} // namespace

bool isJpeg(QByteArrayView bytes)
{
    return bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == SOI;
}

Walk walk(QByteArrayView jpeg)
{
    Walk result;
    if (!isJpeg(jpeg)) {
        result.stop = Stop::NotAMarker;
        return result;
    }
    qint64 at = 2;
    while (true) {
        result.end = at;
        if (!ByteReader::fits(jpeg, at, 2)) {
            result.stop = Stop::EndOfData;
            return result;
        }
        if (quint8(jpeg[at]) != 0xFF) {
            result.stop = Stop::NotAMarker;
            return result;
        }
        const auto marker = quint8(jpeg[at + 1]);
        if (marker == 0xFF) {
            ++at; // a fill byte
            continue;
        }
        if (marker == SOS || marker == EOI) {
            result.stop = marker == SOS ? Stop::Scan : Stop::EndOfImage;
            return result;
        }
        if (standsAlone(marker)) {
            result.segments.append({marker, at, 2});
            at += 2;
            continue;
        }
        const auto length = ByteReader::be16(jpeg, at + 2);
        if (!length) {
            result.stop = Stop::EndOfData;
            return result;
        }
        if (*length < 2 || !ByteReader::fits(jpeg, at + 2, *length)) {
            result.stop = Stop::BadLength;
            return result;
        }
        result.segments.append({marker, at, 2 + qint64(*length)});
        at += 2 + *length;
    }
}

std::optional<QByteArrayView> scanData(QByteArrayView jpeg)
{
    const Walk walked = walk(jpeg);
    return walked.stop == Stop::Scan ? std::optional<QByteArrayView>(jpeg.sliced(walked.end)) : std::nullopt;
}

QList<Segment> segmentsUpToTheCut(QByteArrayView jpeg)
{
    const Walk walked = walk(jpeg);
    QList<Segment> segments = walked.segments;
    const auto length = ByteReader::be16(jpeg, walked.end + 2);
    if (walked.stop == Stop::BadLength && length && *length >= 2)
        segments.append({quint8(jpeg[walked.end + 1]), walked.end, jpeg.size() - walked.end});
    return segments;
}

bool hasSignature(QByteArrayView jpeg, const Segment &segment, QByteArrayView signature)
{
    return segment.size >= 4 && segment.payloadSize() >= signature.size()
        && ByteReader::hasBytes(jpeg, segment.payloadOffset(), signature);
}

QByteArray segment(quint8 marker, QByteArrayView payload)
{
    Q_ASSERT(payload.size() <= mostPayload);
    const auto length = quint16(payload.size() + 2);
    QByteArray bytes;
    bytes.reserve(payload.size() + 4);
    bytes += char(0xFF);
    bytes += char(marker);
    bytes += char(length >> 8);
    bytes += char(length & 0xFF);
    bytes += payload;
    return bytes;
}

} // namespace JpegSegments
