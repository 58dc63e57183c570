#include "KorveloCore/FileFormats/Jumbf.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/TiffStructure.h"

#include <QMap>

namespace Jumbf {

namespace {

// A manifest store, its manifests, their stores of assertions and assertions nested in
// those: deeper nesting is damage or an attack on the stack.
constexpr int deepest = 8;
constexpr quint8 hasLabel = 0x02;
constexpr qint64 uuidSize = 16;
// Where a superbox's label begins: its header, the description's header, type and toggles.
constexpr qint64 labelOffset = 8 + 8 + 16 + 1;
// "JP", box instance number, packet sequence number.
constexpr qint64 jpegPieceHeader = 8;

struct Header
{
    qint64 size = 0;
    qint64 length = 0; // 8, or 16 with a 64-bit size
};

std::optional<Header> headerAt(QByteArrayView bytes, qint64 at)
{
    const auto size = ByteReader::be32(bytes, at);
    if (!size || !ByteReader::fits(bytes, at, 8))
        return std::nullopt;
    Header header{qint64(*size), 8};
    if (*size == 0) {
        header.size = bytes.size() - at;
    } else if (*size == 1) {
        const auto large = ByteReader::be64(bytes, at + 8);
        if (!large || *large > quint64(bytes.size()))
            return std::nullopt;
        header = {qint64(*large), 16};
    }
    if (header.size < header.length || !ByteReader::fits(bytes, at, header.size))
        return std::nullopt;
    return header;
}

bool describe(Box &box, QByteArrayView description)
{
    if (description.size() < uuidSize + 1)
        return false;
    box.uuid = description.first(uuidSize).toByteArray();
    const auto toggles = quint8(description[uuidSize]);
    if (toggles & hasLabel) {
        const QByteArrayView rest = description.sliced(uuidSize + 1);
        const qsizetype end = rest.indexOf('\0');
        if (end < 0)
            return false;
        box.label = QString::fromUtf8(rest.first(end));
    }
    return true;
}

std::optional<QList<Box>> boxesAt(QByteArrayView bytes, int depth);

bool fillSuperbox(Box &box, int depth)
{
    if (depth >= deepest)
        return false;
    auto inner = boxesAt(box.payload, depth + 1);
    if (!inner || inner->isEmpty() || inner->first().type != "jumd" || !describe(box, inner->first().payload))
        return false;
    inner->removeFirst();
    box.boxes = std::move(*inner);
    return true;
}

std::optional<QList<Box>> boxesAt(QByteArrayView bytes, int depth)
{
    QList<Box> found;
    for (qint64 at = 0; at < bytes.size();) {
        const auto header = headerAt(bytes, at);
        if (!header)
            return std::nullopt;
        Box box;
        box.type = bytes.sliced(at + 4, 4).toByteArray();
        box.payload = bytes.sliced(at + header->length, header->size - header->length).toByteArray();
        if (box.isSuperbox() && !fillSuperbox(box, depth))
            return std::nullopt;
        found.append(std::move(box));
        at += header->size;
    }
    return found;
}

// The pieces of one box, by sequence number.
using Pieces = QMap<quint32, QByteArrayView>;

QByteArray joined(const Pieces &pieces)
{
    QByteArray box;
    for (auto it = pieces.begin(); it != pieces.end(); ++it) {
        if (it == pieces.begin()) {
            box += it.value();
            continue;
        }
        const auto header = ByteReader::be32(it.value(), 0);
        const qint64 repeated = header && *header == 1 ? 16 : 8;
        if (it.value().size() >= repeated)
            box += it.value().sliced(repeated);
    }
    return box;
}

} // namespace

const Box *Box::child(const QString &wanted) const
{
    for (const Box &box : boxes) {
        if (box.isSuperbox() && box.label == wanted)
            return &box;
    }
    return nullptr;
}

const Box *Box::content(QByteArrayView wanted) const
{
    for (const Box &box : boxes) {
        if (box.type == wanted)
            return &box;
    }
    return nullptr;
}

std::optional<QList<Box>> boxes(QByteArrayView bytes)
{
    return boxesAt(bytes, 0);
}

std::optional<Box> superbox(QByteArrayView bytes, const QString &label)
{
    auto found = boxes(bytes);
    if (!found || found->size() != 1 || !found->first().isSuperbox() || found->first().label != label)
        return std::nullopt;
    return found->takeFirst();
}

namespace {

// The pieces of one box instance, and the span of the segments that hold them.
struct StoreSegments
{
    Pieces pieces;
    Place place{-1, 0};
};

struct FoundJpegStore
{
    QByteArray box;
    Place place;
};

// A segment cut off by the end of the data still gives its piece: a store cut off part
// way is damaged credentials, not none.
std::optional<FoundJpegStore> jpegStore(QByteArrayView jpeg)
{
    QMap<quint16, StoreSegments> instances;
    for (const JpegSegments::Segment &segment : JpegSegments::segmentsUpToTheCut(jpeg)) {
        if (segment.marker != JpegSegments::APP11 || !JpegSegments::hasSignature(jpeg, segment, "JP")
            || segment.payloadSize() < jpegPieceHeader)
            continue;
        const QByteArrayView payload = jpeg.sliced(segment.payloadOffset(), segment.payloadSize());
        StoreSegments &instance = instances[*ByteReader::be16(payload, 2)];
        instance.pieces.insert(*ByteReader::be32(payload, 4), payload.sliced(jpegPieceHeader));
        if (instance.place.start < 0)
            instance.place.start = segment.offset;
        instance.place.length = segment.end() - instance.place.start;
    }
    for (const StoreSegments &instance : std::as_const(instances)) {
        QByteArray box = joined(instance.pieces);
        if (beginsManifestStore(box))
            return FoundJpegStore{box, instance.place};
    }
    return std::nullopt;
}

// A PNG chunk's data is framed by its length and type before it and a CRC after it.
constexpr qint64 pngChunkFrame = 12;
constexpr qint64 pngDataOffset = 8;

std::optional<Place> pngStoreChunk(QByteArrayView png)
{
    if (!png.startsWith(QByteArrayView("\x89PNG\r\n\x1A\n", 8)))
        return std::nullopt;
    // Each chunk: its data's length, its type, the data and a CRC.
    for (qint64 at = 8;;) {
        const auto length = ByteReader::be32(png, at);
        if (!length || !ByteReader::fits(png, at, pngChunkFrame + qint64(*length)))
            return std::nullopt;
        const QByteArrayView type = png.sliced(at + 4, 4);
        if (type == "caBX")
            return Place{at, pngChunkFrame + qint64(*length)};
        if (type == "IEND")
            return std::nullopt;
        at += pngChunkFrame + qint64(*length);
    }
}

// A RIFF chunk: its type and its data's length (little-endian) before the data, which is
// padded to an even length; the place leaves out the pad byte.
constexpr qint64 webpChunkHeader = 8;

std::optional<Place> webpStoreChunk(QByteArrayView webp)
{
    if (!ByteReader::hasBytes(webp, 0, "RIFF") || !ByteReader::hasBytes(webp, 8, "WEBP"))
        return std::nullopt;
    for (qint64 at = 12; ByteReader::fits(webp, at, webpChunkHeader);) {
        const qint64 length = *ByteReader::le32(webp, at + 4);
        if (!ByteReader::fits(webp, at + webpChunkHeader, length))
            return std::nullopt;
        if (webp.sliced(at, 4) == "C2PA")
            return Place{at, webpChunkHeader + length};
        at += webpChunkHeader + length + (length & 1);
    }
    return std::nullopt;
}

std::optional<Place> tiffStoreValue(QByteArrayView tiff)
{
    const auto structure = TiffStructure::at(tiff, 0, tiff.size());
    const auto ifd0 = structure ? structure->ifd(structure->firstIfdOffset()) : std::nullopt;
    const auto *entry = ifd0 ? ifd0->find(tiffStoreTag) : nullptr;
    const auto offset = entry ? structure->valueOffset(*entry) : std::nullopt;
    const auto size = entry ? entry->valueSize() : std::nullopt;
    if (!offset || !size || !ByteReader::fits(tiff, *offset, *size))
        return std::nullopt;
    return Place{*offset, *size};
}

} // namespace

QByteArray fromJpeg(QByteArrayView jpeg)
{
    const auto store = jpegStore(jpeg);
    return store ? store->box : QByteArray();
}

QByteArray fromTiff(QByteArrayView tiff)
{
    const auto place = tiffStoreValue(tiff);
    return place ? tiff.sliced(place->start, place->length).toByteArray() : QByteArray();
}

QByteArray fromPng(QByteArrayView png)
{
    const auto place = pngStoreChunk(png);
    return place ? png.sliced(place->start + pngDataOffset, place->length - pngChunkFrame).toByteArray() : QByteArray();
}

QByteArray fromWebp(QByteArrayView webp)
{
    const auto place = webpStoreChunk(webp);
    return place ? webp.sliced(place->start + webpChunkHeader, place->length - webpChunkHeader).toByteArray() : QByteArray();
}

std::optional<Place> placeOfStore(QByteArrayView file)
{
    if (JpegSegments::isJpeg(file)) {
        const auto store = jpegStore(file);
        return store ? std::optional(store->place) : std::nullopt;
    }
    if (const auto png = pngStoreChunk(file))
        return png;
    if (const auto webp = webpStoreChunk(file))
        return webp;
    return tiffStoreValue(file);
}

bool beginsManifestStore(QByteArrayView bytes)
{
    return ByteReader::hasBytes(bytes, 4, "jumb") && ByteReader::hasBytes(bytes, 12, "jumd")
        && ByteReader::hasBytes(bytes, labelOffset, QByteArrayView("c2pa\0", 5));
}

QByteArray c2paUuid(QByteArrayView fourLetters)
{
    return fourLetters.toByteArray() + QByteArray("\x00\x11\x00\x10\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
}

QByteArray box(QByteArrayView type, QByteArrayView payload)
{
    const quint32 size = quint32(8 + payload.size());
    const char header[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return QByteArray(header, 4) + type.toByteArray() + payload.toByteArray();
}

QByteArray superboxPayload(QByteArrayView fourLetters, const QString &label, QByteArrayView contents)
{
    constexpr char requestableAndLabelled = 0x03;
    return box("jumd", c2paUuid(fourLetters) + requestableAndLabelled + label.toUtf8() + '\0') + contents.toByteArray();
}

QByteArray makeSuperbox(QByteArrayView fourLetters, const QString &label, QByteArrayView contents)
{
    return box("jumb", superboxPayload(fourLetters, label, contents));
}

} // namespace Jumbf
