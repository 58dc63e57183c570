#include "KorveloCore/FileFormats/MultiPicture.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/FileFormats/JpegSegments.h"

namespace MultiPicture {

namespace {

struct Segment
{
    quint8 marker = 0;
    qint64 payload = 0; // offset of the bytes after the length field
    qint64 length = 0;  // of those bytes
};

bool isFrameHeader(quint8 marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The marker segments (not the markers that stand alone) before the first start of scan,
// in order, up to anything that is not a well-formed segment.
QList<Segment> segments(QByteArrayView jpeg)
{
    QList<Segment> list;
    for (const JpegSegments::Segment &s : JpegSegments::walk(jpeg).segments)
        if (s.size > 2)
            list.append(Segment{s.marker, s.payloadOffset(), s.payloadSize()});
    return list;
}

struct Entry
{
    quint32 attributes = 0;
    quint32 size = 0;
    quint32 offset = 0;
};

// The MP entries of the index IFD whose TIFF header lies at `base`.
QList<Entry> indexEntries(QByteArrayView jpeg, qint64 base, qint64 end)
{
    const QByteArrayView header = jpeg.first(end);
    if (!ByteReader::fits(header, base, 8))
        return {};
    const bool little = header[base] == 'I' && header[base + 1] == 'I';
    const auto ifd = ByteReader::u32(header, base + 4, little);
    const auto count = ifd ? ByteReader::u16(header, base + *ifd, little) : std::nullopt;
    if (!count || *count > 999)
        return {};
    for (int i = 0; i < *count; ++i) {
        const qint64 entry = base + *ifd + 2 + 12 * qint64(i);
        const auto tag = ByteReader::u16(header, entry, little);
        const auto bytes = ByteReader::u32(header, entry + 4, little);
        const auto valueOffset = ByteReader::u32(header, entry + 8, little);
        if (!tag || !bytes || !valueOffset)
            return {};
        if (*tag != 0xB002)
            continue;
        // Sixteen bytes an image, always stored apart from the entry.
        const qint64 at = base + *valueOffset;
        QList<Entry> entries;
        for (qint64 n = 0; n < *bytes / 16; ++n) {
            const auto attributes = ByteReader::u32(header, at + 16 * n, little);
            const auto size = ByteReader::u32(header, at + 16 * n + 4, little);
            const auto offset = ByteReader::u32(header, at + 16 * n + 8, little);
            if (!attributes || !size || !offset)
                return entries;
            entries.append(Entry{*attributes, *size, *offset});
        }
        return entries;
    }
    return {};
}

} // namespace

std::optional<QSize> frameSize(QByteArrayView jpeg)
{
    for (const Segment &segment : segments(jpeg)) {
        if (!isFrameHeader(segment.marker) || segment.length < 5)
            continue;
        const auto height = ByteReader::be16(jpeg, segment.payload + 1);
        const auto width = ByteReader::be16(jpeg, segment.payload + 3);
        if (width && height && *width > 0 && *height > 0)
            return QSize(*width, *height);
        return std::nullopt;
    }
    return std::nullopt;
}

QList<Image> largeThumbnails(QByteArrayView jpeg)
{
    QList<Image> images;
    for (Image image : largeThumbnailPlaces(jpeg)) {
        if (!ByteReader::fits(jpeg, image.offset, image.size))
            continue;
        if (const auto pixels = frameSize(jpeg.sliced(image.offset, image.size))) {
            image.pixels = *pixels;
            images.append(image);
        }
    }
    return images;
}

QList<Image> largeThumbnailPlaces(QByteArrayView head)
{
    for (const Segment &segment : segments(head)) {
        if (segment.marker != 0xE2 || !ByteReader::hasBytes(head, segment.payload, QByteArrayView("MPF\0", 4)))
            continue;
        // Offsets of the further images count from the MP header's byte-order mark.
        const qint64 base = segment.payload + 4;
        QList<Image> places;
        for (const Entry &entry : indexEntries(head, base, segment.payload + segment.length)) {
            const quint32 type = entry.attributes & 0x00FFFFFF;
            if ((type == 0x010001 || type == 0x010002) && entry.offset != 0)
                places.append(Image{base + entry.offset, entry.size, {}});
        }
        return places;
    }
    return {};
}

} // namespace MultiPicture
