/*
 * Builds signed copies of image files: signedFile() picks by MIME type how a store is embedded and
 * bound, then signing repeats until the result agrees with itself. For JPEG, TIFF and WebP,
 * boundByDataHash() asks for a store carrying a guessed range and hash, embeds it and measures
 * what came out; for HEIC, boundByBmffHash() does so with a hash over top-level boxes. Each of
 * these rounds embeds into the same input, not into the last round's output, so stores don't pile
 * up. A file is returned only when the guess it was signed with equals the measurement.
 */
#include "KorveloCore/ContentCredentials/C2PA_Embed.h"

#include "KorveloCore/ContentCredentials/C2PA.h"
#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"
#include "KorveloCore/FileFormats/HeifItemBoxes.h"
#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/Jumbf.h"
#include "KorveloCore/FileFormats/TiffStructure.h"
#include "KorveloCore/Support/ByteReader.h"

#include <QCborArray>

#include <algorithm>
#include <map>

namespace C2PA {

namespace {

// Bounds both signing loops: a store whose size or binding never settles ends in an Error instead
// of an endless run.
constexpr int mostRounds = 32;

QByteArray be16(quint16 v)
{
    const char b[2] = {char(v >> 8), char(v)};
    return QByteArray(b, 2);
}

QByteArray be32(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray be64(quint64 v)
{
    return be32(quint32(v >> 32)) + be32(quint32(v));
}

QByteArray le32(quint32 v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(b, 4);
}

// The CRC that PNG chunks carry, worked low bit first with the reversed polynomial. `0u - (crc &
// 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial is applied
// without a branch.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

const QByteArray provenanceUuid("\xD8\xFE\xC3\xD6\x1B\x0E\x48\x3C\x92\x97\x58\x28\x87\x7E\xC4\x81", 16);

// Each APP11 segment holds "JP", the box instance, its sequence number and a piece of the
// store; every piece after the first repeats the store's box header.
QByteArray app11Segments(const QByteArray &store, int most)
{
    QByteArray segments;
    const QByteArray repeated = store.left(8);
    // "JP", instance and sequence take 2 + 2 + 4 bytes of a payload, and the repeated header 8
    // more in later ones. With `most` at 65533, the first segment holds 65525 bytes of the store
    // and later ones 65517, so a store of 70000 bytes is cut into 65525 and 4475. `most` must be
    // above 16, or a later piece would take nothing and the loop would not advance.
    const int first = most - 8;
    const int later = most - 8 - 8;
    for (qsizetype at = 0, sequence = 1; at < store.size(); ++sequence) {
        const bool isFirst = at == 0;
        const qsizetype take = std::min<qsizetype>(store.size() - at, isFirst ? first : later);
        // The instance number is the same in each piece, which marks them as parts of one box; the
        // sequence, counted from 1, gives their order.
        const QByteArray payload = QByteArray("JP") + be16(1) + be32(quint32(sequence)) + (isFirst ? QByteArray() : repeated)
            + store.mid(at, take);
        segments += JpegSegments::segment(JpegSegments::APP11, payload);
        at += take;
    }
    return segments;
}

// Past the JFIF and Exif segments, which readers expect right after the start of image.
qint64 afterLeadingSegments(const QByteArray &jpeg)
{
    qint64 at = 2;
    for (const JpegSegments::Segment &segment : JpegSegments::walk(jpeg).segments) {
        // Stops at the first other marker, or at a segment that doesn't begin where the last one
        // ended. XMP also lives in APP1 and is passed too. Without any such segment the answer
        // stays 2, right after the start-of-image marker.
        if (segment.offset != at || (segment.marker != JpegSegments::APP0 && segment.marker != JpegSegments::APP1))
            break;
        at = segment.end();
    }
    return at;
}

// The file with `delta` bytes more before its item data: a HEIF file's "iloc" gives items'
// places from the start of the file (construction method 0), so they move with it. Other
// files come back as they are.
QByteArray movingItems(const QByteArray &file, qint64 delta)
{
    QByteArray moved = file;
    const auto structure = HeifItemBoxes::parse(file);
    const IsoBoxes::Box *iloc = structure ? IsoBoxes::find(structure->children, "iloc") : nullptr;
    if (!iloc)
        return moved;
    const HeifItemBoxes::Iloc &items = structure->iloc;
    HeifItemBoxes::Cursor c(file, iloc->payload() + 6, iloc->end()); // past version, flags and the field sizes
    // From version 2 on, the item count and the item numbers both take four bytes.
    const int idSize = items.version < 2 ? 2 : 4;
    // Raises the number under the cursor by `delta` and writes it back big-endian at the same
    // width. The position must be taken before number() moves the cursor on. Reading goes through
    // `file` and writing into `moved`, so the walk sees the unchanged values.
    const auto move = [&](int bytes) {
        const qint64 at = c.at();
        const quint64 offset = c.number(bytes) + quint64(delta);
        for (int i = 0; i < bytes; ++i)
            moved[at + i] = char(offset >> (8 * (bytes - 1 - i)));
    };
    const quint64 count = c.number(idSize);
    for (quint64 i = 0; i < count && c.ok(); ++i) {
        c.number(idSize);
        // Version 0 has no construction method field, and its offsets count from the start of the
        // file, as method 0 does.
        const quint64 method = items.version >= 1 ? c.number(2) & 0xF : 0;
        c.number(2);
        // An extent lies at base plus offset, so only one of the two may move. With a delta of
        // 100, base 1000 and extent offset 20, the item goes from 1020 to 1120; moving both would
        // give 1220. The extents' own offsets are raised only when there is no base field.
        const bool baseMoves = method == 0 && items.baseSize > 0;
        if (baseMoves)
            move(items.baseSize);
        else
            c.number(items.baseSize);
        const quint64 extents = c.number(2);
        for (quint64 e = 0; e < extents && c.ok(); ++e) {
            c.number(items.indexSize);
            if (method == 0 && !baseMoves && items.offsetSize > 0)
                move(items.offsetSize);
            else
                c.number(items.offsetSize);
            c.number(items.lengthSize);
        }
    }
    return moved;
}

// The offset just past a leading "ftyp" box, or 0 when the file doesn't open with a whole one.
// Sizes 0 and 1, which have special meanings in ISO files, fail the test for at least 8 and give 0
// as well.
qint64 typeBoxEnd(const QByteArray &file)
{
    const auto size = ByteReader::be32(file, 0);
    return size && file.mid(4, 4) == "ftyp" && *size >= 8 && *size <= quint64(file.size()) ? qint64(*size) : 0;
}

// A "uuid" box has its 16-byte identifier right after the size and type, hence byte 8, the same
// offset that bmffHash() writes into its exclusion.
bool isOurBox(const QByteArray &file, qint64 at)
{
    return file.mid(at + 4, 4) == "uuid" && file.mid(at + 8, 16) == provenanceUuid;
}

// The file without the C2PA boxes it already carries: a signed source exported again
// gets one store, not two.
QByteArray withoutProvenanceBoxes(const QByteArray &file)
{
    QByteArray kept;
    for (qint64 at = 0; at + 8 <= file.size();) {
        const qint64 size = std::max<qint64>(*ByteReader::be32(file, at), 8);
        if (!isOurBox(file, at))
            kept += file.mid(at, size);
        at += size;
    }
    return kept;
}

// TIFF wants offsets to be even and RIFF wants chunks to start on even bytes; an even length comes
// back unchanged.
QByteArray evenPadded(QByteArray bytes)
{
    if (bytes.size() % 2)
        bytes += '\0';
    return bytes;
}

} // namespace

Embedded embedJpeg(const QByteArray &jpeg, const QByteArray &store, int segmentPayload)
{
    if (!JpegSegments::isJpeg(jpeg))
        throw Error(QStringLiteral("not a JPEG file"));
    const qint64 at = afterLeadingSegments(jpeg);
    const QByteArray segments = app11Segments(store, segmentPayload);
    // The range spans the whole run of segments, with their markers and repeated headers, not just
    // the store's own bytes.
    return {jpeg.left(at) + segments + jpeg.mid(at), at, segments.size()};
}

Embedded embedTiff(const QByteArray &tiff, const QByteArray &store)
{
    const auto structure = TiffStructure::at(tiff, 0, tiff.size());
    const auto ifd0 = structure ? structure->ifd(structure->firstIfdOffset()) : std::nullopt;
    if (!ifd0)
        throw Error(QStringLiteral("not a TIFF file"));
    // The old directory stays where it was, unreferenced; values it points to stay too.
    std::map<quint16, QByteArray> entries;
    // Entries are copied as raw 12 bytes, which works because nothing they point to moves. The map
    // keeps them in ascending tag order, as TIFF requires, and holds one for each tag, so a store
    // entry already present is replaced below.
    for (const TiffStructure::Entry &entry : ifd0->entries)
        entries[entry.tag] = tiff.mid(entry.position, 12);
    // A file of 1001 bytes and a store of 501 put the store at 1002 and the new directory at 1504.
    const qint64 start = evenPadded(tiff).size();
    const qint64 directory = start + evenPadded(store).size();
    entries[Jumbf::tiffStoreTag] = structure->encodeEntry(Jumbf::tiffStoreTag, TiffStructure::Undefined,
                                                          quint32(store.size()), structure->encode32(quint32(start)));
    QByteArray ifd = structure->encode16(quint16(entries.size()));
    for (const auto &[tag, entry] : entries)
        ifd += entry;
    // Keeps the link to the next directory, so further pages stay reachable.
    ifd += structure->encode32(ifd0->next);
    QByteArray file = evenPadded(tiff) + evenPadded(store) + ifd;
    // Points the header at the new directory. This number and the directory lie outside the
    // excluded range, so a store that changes size changes the hash as well.
    file.replace(4, 4, structure->encode32(quint32(directory)));
    return {file, start, store.size()};
}

Embedded embedPng(const QByteArray &png, const QByteArray &store)
{
    // IHDR takes 25 bytes: 4 of length, 4 of type, 13 of data and 4 of CRC. It must stay the first
    // chunk.
    constexpr qsizetype afterHeader = 8 + 25; // the signature, then IHDR
    if (!png.startsWith("\x89PNG\r\n\x1A\n") || png.mid(12, 4) != "IHDR")
        throw Error(QStringLiteral("not a PNG file"));
    const QByteArray typed = "caBX" + store;
    // The length counts the store alone, while the CRC covers type and store but not the length.
    const QByteArray chunk = be32(quint32(store.size())) + typed + be32(crc32(typed));
    return {png.left(afterHeader) + chunk + png.mid(afterHeader), afterHeader, chunk.size()};
}

Embedded embedWebp(const QByteArray &webp, const QByteArray &store)
{
    if (!webp.startsWith("RIFF") || webp.mid(8, 4) != "WEBP")
        throw Error(QStringLiteral("not a WebP file"));
    const QByteArray chunk = "C2PA" + le32(quint32(store.size())) + store;
    // The RIFF size counts what follows its own first 8 bytes, which is this body. Those 8 bytes
    // are cut off here and written anew, so the chunk starts at the old file's size.
    const QByteArray body = webp.mid(8) + evenPadded(chunk);
    // The exclusion is the chunk without the byte that evens an odd one: the reference
    // reader finds the manifest there and calls any other exclusion a mismatch; the byte
    // is hashed like the rest.
    return {"RIFF" + le32(quint32(body.size())) + body, webp.size(), chunk.size()};
}

NewAssertion dataHash(qint64 start, qint64 length, const QByteArray &hash)
{
    // CBOR writes an integer in as few bytes as it can: 23 takes one, 24 two, 65535 three and
    // 65536 five. A larger range can therefore lengthen the assertion, and the store with it.
    const QCborArray exclusions{QCborMap{{QStringLiteral("start"), start}, {QStringLiteral("length"), length}}};
    return {QStringLiteral("c2pa.hash.data"),
            QCborMap{{QStringLiteral("exclusions"), exclusions},
                     {QStringLiteral("name"), QStringLiteral("jumbf manifest")},
                     {QStringLiteral("alg"), QStringLiteral("sha256")},
                     {QStringLiteral("hash"), hash},
                     {QStringLiteral("pad"), QByteArray()}}};
}

QByteArray boundByDataHash(const std::function<QByteArray(qint64, qint64, const QByteArray &)> &storeFor,
                           const std::function<Embedded(const QByteArray &)> &embed, qint64 overhang)
{
    // The store's place and size depend on its encoding, which depends on them (and a
    // time-stamp token's size varies from one signing to the next).
    QByteArray hash(32, '\0');
    qint64 start = 0;
    qint64 length = 0;
    // The first round signs a range of 0, 0 and a hash of 32 zero bytes, as long as a real one,
    // just to learn the place. Say a JPEG's store lands at 20 with length 9000: the second round
    // carries those numbers, and 9000 takes two bytes more than 0, so it measures 9002. The third
    // carries 9002, measures the same and is returned, provided nothing else in the store varies.
    for (int round = 0; round < mostRounds; ++round) {
        const Embedded embedded = embed(storeFor(start, length, hash));
        Crypto::Digest digest(QStringLiteral("sha256"));
        const QByteArrayView file(embedded.file);
        digest.add(file.first(embedded.start));
        // The `overhang` bytes are skipped although `length` doesn't count them. The minimum keeps
        // sliced() within the file when the range reaches its end, leaving an empty piece.
        digest.add(file.sliced(std::min<qint64>(file.size(), embedded.start + embedded.length + overhang)));
        const QByteArray around = digest.result();
        // The hash has to agree too, not just the range: TIFF and WebP keep numbers outside the
        // range that depend on the store's size.
        if (embedded.start == start && embedded.length == length && around == hash)
            return embedded.file;
        start = embedded.start;
        length = embedded.length;
        hash = around;
    }
    throw Error(QStringLiteral("the manifest store found no place in the file"));
}

QByteArray bmffProvenanceBox(const QByteArray &purpose, const QByteArray &store)
{
    // A full box: version and flags, the purpose, then (but for an update) the offset of
    // the first "merkle" box, of which there are none.
    const QByteArray merkleOffset(purpose == "update" ? 0 : 8, '\0');
    // With the purpose "manifest" and an 8-byte box header, the store begins 45 bytes in: 8 + 16 +
    // 4 + 9 + 8, the 9 being the purpose with its closing zero.
    return Jumbf::box("uuid", provenanceUuid + QByteArray(4, '\0') + purpose + '\0' + merkleOffset + store);
}

QByteArray insertBmffBox(const QByteArray &file, const QByteArray &box)
{
    const qint64 afterType = typeBoxEnd(file);
    // movingItems() rewrites numbers in place and keeps the length, so `afterType` cuts both
    // copies at the same spot. The box must already have its final size, since that size is the
    // shift.
    return file.left(afterType) + box + movingItems(file, box.size()).mid(afterType);
}

QCborMap bmffHash(const QByteArray &file)
{
    Crypto::Digest hashed(QStringLiteral("sha256"));
    const QByteArrayView bytes(file);
    for (qint64 at = 0; at + 8 <= file.size();) {
        const qint64 size = *ByteReader::be32(file, at);
        const QByteArrayView type = bytes.sliced(at + 4, 4);
        if (!isOurBox(file, at) && type != "ftyp" && type != "mfra") {
            // The offset goes in as eight big-endian bytes, so a box that moves changes the hash
            // even when its contents don't.
            hashed.add(be64(quint64(at)));
            hashed.add(bytes.sliced(at, std::min(size, file.size() - at)));
        }
        at += std::max<qint64>(size, 8);
    }
    // This list has to name what the loop above skips: a reader rebuilds the hash from the list,
    // and a type added to one alone would make it disagree.
    const QCborArray exclusions{
        QCborMap{{QStringLiteral("xpath"), QStringLiteral("/uuid")},
                 {QStringLiteral("data"), QCborArray{QCborMap{{QStringLiteral("offset"), 8}, {QStringLiteral("value"), provenanceUuid}}}}},
        QCborMap{{QStringLiteral("xpath"), QStringLiteral("/ftyp")}},
        QCborMap{{QStringLiteral("xpath"), QStringLiteral("/mfra")}},
    };
    return {{QStringLiteral("exclusions"), exclusions},
            {QStringLiteral("name"), QStringLiteral("jumbf manifest")},
            {QStringLiteral("alg"), QStringLiteral("sha256")},
            {QStringLiteral("hash"), hashed.result()}};
}

QByteArray boundByBmffHash(const QByteArray &file, const std::function<QByteArray(const NewAssertion &)> &place)
{
    // The box's size moves the boxes after it, whose offsets the hash covers.
    QCborMap binding = bmffHash(file);
    for (int round = 0; round < mostRounds; ++round) {
        const QByteArray placed = place({QStringLiteral("c2pa.hash.bmff.v3"), binding});
        const QCborMap rebound = bmffHash(placed);
        if (rebound == binding)
            return placed;
        binding = rebound;
    }
    throw Error(QStringLiteral("the BMFF hash found no fixed point"));
}

QByteArray signedFile(const QByteArray &file, const QString &mimeType, const QByteArray &earlier,
                      const std::function<QByteArray(const NewAssertion &)> &manifestFor)
{
    // The new manifest goes last, because C2PA takes the last manifest of a store as the active
    // one.
    const auto storeFor = [&](const NewAssertion &binding) { return storeBox(earlier + manifestFor(binding)); };
    const auto byDataHash = [&](const std::function<Embedded(const QByteArray &)> &embed) {
        return boundByDataHash([&](qint64 start, qint64 length, const QByteArray &hash) { return storeFor(dataHash(start, length, hash)); },
                               embed);
    };
    if (mimeType == QLatin1String("image/jpeg"))
        return byDataHash([&](const QByteArray &store) { return embedJpeg(file, store); });
    if (mimeType == QLatin1String("image/tiff"))
        return byDataHash([&](const QByteArray &store) { return embedTiff(file, store); });
    if (mimeType == QLatin1String("image/webp"))
        return byDataHash([&](const QByteArray &store) { return embedWebp(file, store); });
    if (mimeType == QLatin1String("image/heic")) {
        const QByteArray unsigned_ = withoutProvenanceBoxes(file);
        if (typeBoxEnd(unsigned_) == 0)
            throw Error(QStringLiteral("not an ISO base media file"));
        return boundByBmffHash(unsigned_, [&](const NewAssertion &binding) {
            return insertBmffBox(unsigned_, bmffProvenanceBox("manifest", storeFor(binding)));
        });
    }
    // PNG ends here as well: embedPng() isn't among the choices above.
    throw Error(QStringLiteral("UnsupportedType: ") + mimeType);
}

} // namespace C2PA
