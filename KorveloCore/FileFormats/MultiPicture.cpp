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
    qint64 record = 0; // where its sixteen bytes lie in the file
    bool little = false;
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
            entries.append(Entry{*attributes, *size, *offset, at + 16 * n, little});
        }
        return entries;
    }
    return {};
}

// The MP header's place (its byte-order mark, which the further images' offsets count
// from) and its index entries; none without an MPF segment.
struct Index
{
    qint64 base = 0;
    QList<Entry> entries;
};

std::optional<Index> index(QByteArrayView jpeg)
{
    for (const Segment &segment : segments(jpeg)) {
        if (segment.marker != 0xE2 || !ByteReader::hasBytes(jpeg, segment.payload, QByteArrayView("MPF\0", 4)))
            continue;
        const qint64 base = segment.payload + 4;
        return Index{base, indexEntries(jpeg, base, segment.payload + segment.length)};
    }
    return std::nullopt;
}

void put32(QByteArray &bytes, qint64 at, quint32 value, bool little)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (little ? 8 * i : 24 - 8 * i));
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

Repoint repoint(QByteArray &rewritten, qint64 primaryEnd, QByteArrayView original, qint64 originalEnd)
{
    const std::optional<Index> before = index(original);
    if (!before)
        return Repoint::noIndex;
    const std::optional<Index> after = index(rewritten);
    if (before->entries.isEmpty() || !after || after->entries.size() != before->entries.size())
        return Repoint::unreadable;
    for (qsizetype i = 0; i < before->entries.size(); ++i) {
        const Entry &old = before->entries.at(i), &record = after->entries.at(i);
        if (i == 0) {
            put32(rewritten, record.record + 4, quint32(primaryEnd), record.little);
            continue;
        }
        if (old.offset == 0)
            continue;
        const qint64 behindPrimary = before->base + old.offset - originalEnd;
        const qint64 offset = primaryEnd + behindPrimary - after->base;
        if (behindPrimary < 0 || offset < 0 || offset > qint64(0xFFFFFFFF))
            return Repoint::unreadable;
        put32(rewritten, record.record + 8, quint32(offset), record.little);
    }
    return Repoint::moved;
}

std::optional<QList<Image>> pictures(QByteArrayView jpeg)
{
    const std::optional<Index> found = index(jpeg);
    if (!found || found->entries.isEmpty())
        return std::nullopt;
    QList<Image> places;
    for (qsizetype i = 0; i < found->entries.size(); ++i) {
        const Entry &entry = found->entries.at(i);
        places.append(Image{i == 0 ? 0 : found->base + entry.offset, entry.size, {}});
    }
    return places;
}

bool relocate(QByteArray &file, const QList<Image> &moved)
{
    const std::optional<Index> found = index(file);
    if (!found || found->entries.size() != moved.size())
        return false;
    for (qsizetype i = 1; i < moved.size(); ++i) {
        const qint64 offset = moved.at(i).offset - found->base;
        if (offset < 0 || offset > qint64(0xFFFFFFFF) || moved.at(i).size > qint64(0xFFFFFFFF))
            return false;
    }
    if (moved.first().size > qint64(0xFFFFFFFF))
        return false;
    for (qsizetype i = 0; i < moved.size(); ++i) {
        const Entry &record = found->entries.at(i);
        put32(file, record.record + 4, quint32(moved.at(i).size), record.little);
        if (i > 0)
            put32(file, record.record + 8, quint32(moved.at(i).offset - found->base), record.little);
    }
    return true;
}

QList<Image> largeThumbnailPlaces(QByteArrayView head)
{
    if (const std::optional<Index> found = index(head)) {
        const qint64 base = found->base;
        QList<Image> places;
        for (const Entry &entry : found->entries) {
            const quint32 type = entry.attributes & 0x00FFFFFF;
            if ((type == 0x010001 || type == 0x010002) && entry.offset != 0)
                places.append(Image{base + entry.offset, entry.size, {}});
        }
        return places;
    }
    return {};
}

} // namespace MultiPicture
