/*
 * Works out the byte edits that give a JPEG or TIFF structure a new orientation, without touching
 * a file itself. For a JPEG, the digit in its XMP segments is overwritten first; then the Exif
 * entry is overwritten where it stands, or the Exif segment is rebuilt with an added entry, or a
 * new segment is inserted. Edits are collected in ByteEdits against the offsets of the unedited
 * bytes, and a failure midway leaves those already collected, so a caller must drop them. The
 * functions take `exif` as 1 to 8 and don't check it.
 */
#include "KorveloCore/Metadata/Embedded/OrientationPatch.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"

namespace OrientationPatch {

namespace {

// The length is spelled out because the two closing zero bytes belong to the signature, and a view
// made from the literal alone would end at the first of them.
const QByteArrayView exifSignature("Exif\0\0", 6);
const QByteArrayView xmpProperty("tiff:Orientation");
// IFD0 and the directory it links to, IFD1, which describes the thumbnail.
constexpr int mostIfds = 2;
// A segment's length field counts itself and "Exif\0\0": the structure must stay below.
constexpr qint64 mostStructure = 65528;

// The density a JFIF header states; none when it states only an aspect ratio.
std::optional<Density> jfifDensity(QByteArrayView jpeg, const JpegSegments::Segment &app0)
{
    if (app0.payloadSize() < 12 || !JpegSegments::hasSignature(jpeg, app0, QByteArrayView("JFIF\0", 5)))
        return std::nullopt;
    const QByteArrayView header = jpeg.sliced(app0.payloadOffset(), 12);
    const quint8 units = quint8(header[7]);
    const auto x = ByteReader::be16(header, 8), y = ByteReader::be16(header, 10);
    if ((units != 1 && units != 2) || !x || !y || *x == 0 || *y == 0)
        return std::nullopt;
    // JFIF counts inches as 1 and centimetres as 2, TIFF's ResolutionUnit as 2 and 3, hence the
    // one added.
    return Density{*x, *y, quint16(units + 1)};
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Builds a little-endian structure of one directory, with entries in the ascending tag order TIFF
// requires. The two densities don't fit in an entry's four value bytes, so they follow the
// directory: it ends at 8 + 2 + 5 * 12 + 4 = 74, which puts X at 74, Y at 82 and the end at 90. A
// change to the number of entries must go into `entries`, or these offsets point at the wrong
// bytes.
QByteArray minimalTIFF(int exif, Density density)
{
    const auto le = [](quint32 value, int bytes) {
        QByteArray out(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            out[i] = char(value >> (8 * i));
        return out;
    };
    // Each entry holds one value. Writing a Short as four little-endian bytes leaves it in the
    // first two, where TIFF expects it.
    const auto entry = [&](quint16 tag, quint16 type, quint32 value) { return le(tag, 2) + le(type, 2) + le(1, 4) + le(value, 4); };
    constexpr quint32 entries = 5;
    constexpr quint32 rationals = 8 + 2 + entries * 12 + 4; // after the header, IFD0 and its link
    QByteArray tiff = QByteArrayLiteral("II\x2A\x00") + le(8, 4) + le(entries, 2);
    tiff += entry(TiffEdit::orientationTag, TiffStructure::Short, quint32(exif));
    tiff += entry(282, TiffStructure::Rational, rationals);     // XResolution
    tiff += entry(283, TiffStructure::Rational, rationals + 8); // YResolution
    tiff += entry(296, TiffStructure::Short, density.unit);     // ResolutionUnit
    tiff += entry(531, TiffStructure::Short, 1);                // YCbCrPositioning: centred
    tiff += le(0, 4);
    return tiff + le(density.x, 4) + le(1, 4) + le(density.y, 4) + le(1, 4);
}

// Overwrites the entry in both directories, but only IFD0 decides the result. When just IFD1 has
// one, the answer is NotFound although `edits` already holds IFD1's change, and the caller has to
// keep that edit when it adds the entry to IFD0.
TIFFResult patchTIFF(const TiffStructure &tiff, int exif, ByteEdits &edits)
{
    // The chain ends at a directory it has already been through: a link back to IFD0 would
    // have its entry patched twice.
    const QList<TiffStructure::Ifd> ifds = tiff.chain(mostIfds);
    if (ifds.isEmpty())
        return TIFFResult::Unreadable;
    bool found = false;
    for (qsizetype index = 0; index < ifds.size(); ++index) {
        for (const TiffStructure::Entry &entry : ifds[index].entries) {
            // An entry of another type or count is left alone and counts as not found.
            if (entry.tag != TiffEdit::orientationTag || entry.type != TiffStructure::Short || entry.count != 1)
                continue;
            if (!edits.replace(tiff.base() + entry.valueFieldPosition(), 2, tiff.encode16(quint16(exif))))
                return TIFFResult::Unreadable;
            found = found || index == 0;
        }
    }
    return found ? TIFFResult::Patched : TIFFResult::NotFound;
}

std::optional<QByteArray> addOrientation(QByteArrayView tiff, int exif)
{
    const auto structure = TiffStructure::at(tiff, 0, tiff.size());
    if (!structure)
        return std::nullopt;
    const auto edits = TiffEdit::setValue(*structure, TiffEdit::orientationTag, TiffStructure::Short, structure->encode16(quint16(exif)));
    return edits ? std::optional<QByteArray>(edits->applied(tiff)) : std::nullopt;
}

// Overwrites one digit with another, so the packet keeps its length and no offset moves. Both
// spellings are handled, the element `tiff:Orientation>6<` and the attribute
// `tiff:Orientation="6"` with either quote. False means an edit was refused; finding nothing to
// change is a success.
bool patchXMP(QByteArrayView bytes, qint64 from, qint64 to, int exif, ByteEdits &edits)
{
    // The three spare bytes keep the look at the characters after the name inside the range.
    for (qint64 p = from; p + xmpProperty.size() + 3 <= to; ++p) {
        if (!ByteReader::hasBytes(bytes, p, xmpProperty))
            continue;
        qint64 value = p + xmpProperty.size();
        if (bytes[value] == '>')
            value += 1;
        else if (bytes[value] == '=' && (bytes[value + 1] == '"' || bytes[value + 1] == '\''))
            value += 2;
        else
            continue;
        // Only a lone digit from 1 to 8 is replaced. The 1 of "12" stays, and so does whatever
        // follows a closing tag unless it looks like such a digit.
        if (value + 1 < to && bytes[value] >= '1' && bytes[value] <= '8' && !isDigit(bytes[value + 1])
            && !edits.replace(value, 1, QByteArray(1, char('0' + exif))))
            return false;
        // The loop's own step then resumes the search at the value.
        p = value - 1;
    }
    return true;
}

std::optional<ByteEdits> patchJPEGInPlace(QByteArrayView jpeg, int exif)
{
    if (jpeg.size() < 5 || !JpegSegments::isJpeg(jpeg))
        return std::nullopt;
    const JpegSegments::Walk walk = JpegSegments::walk(jpeg);
    if (walk.stop == JpegSegments::Stop::BadLength)
        return std::nullopt;
    ByteEdits edits;
    const std::optional<JpegSegments::Segment> exifSegment = exifSegmentOf(jpeg, walk);
    // The Exif segment is left out because its bytes are edited separately below. Without one, -1
    // matches no segment's offset.
    for (const JpegSegments::Segment &s : walk.segments) {
        if (s.marker == JpegSegments::APP1 && s.offset != (exifSegment ? exifSegment->offset : -1)
            && !patchXMP(jpeg, s.payloadOffset(), s.end(), exif, edits))
            return std::nullopt;
    }
    if (!exifSegment) {
        const NewExif made = newExif(jpeg, walk, exif);
        const auto segment = exifSegmentWith(made.tiff);
        if (!segment || !edits.insert(made.at, *segment))
            return std::nullopt;
        return edits;
    }
    // The structure is patched on its own, so that a grown one keeps IFD1's new value.
    const QByteArrayView body = exifBody(jpeg, *exifSegment);
    // The body is a view into the JPEG, so the distance between the pointers is its offset in the
    // file. Edits made relative to the body are shifted by it.
    const qint64 base = body.data() - jpeg.data();
    const auto tiff = TiffStructure::at(body, 0, body.size());
    if (!tiff)
        return std::nullopt;
    ByteEdits inBody;
    switch (patchTIFF(*tiff, exif, inBody)) {
    case TIFFResult::Patched:
        for (const ByteEdits::Replacement &r : inBody.replacements())
            if (!edits.replace(base + r.offset, r.length, r.bytes))
                return std::nullopt;
        return edits;
    case TIFFResult::Unreadable:
        return std::nullopt;
    case TIFFResult::NotFound:
        break;
    }
    // The structure grows, and the segment's length field with it, so the whole segment is
    // replaced instead of single bytes.
    const auto grown = addOrientation(inBody.applied(body), exif);
    const auto segment = grown ? exifSegmentWith(*grown) : std::nullopt;
    if (!segment || !edits.replace(exifSegment->offset, exifSegment->size, *segment))
        return std::nullopt;
    return edits;
}

std::optional<JpegSegments::Segment> exifSegmentOf(QByteArrayView jpeg, const JpegSegments::Walk &walk)
{
    for (const JpegSegments::Segment &s : walk.segments) {
        // More than six bytes means that something follows the signature, so exifBody never
        // returns an empty view for a segment found here. The first match wins.
        if (s.marker == JpegSegments::APP1 && s.payloadSize() > 6 && JpegSegments::hasSignature(jpeg, s, exifSignature))
            return s;
    }
    return std::nullopt;
}

QByteArrayView exifBody(QByteArrayView jpeg, const JpegSegments::Segment &segment)
{
    const qint64 base = segment.payloadOffset() + exifSignature.size();
    return jpeg.sliced(base, segment.end() - base);
}

NewExif newExif(QByteArrayView jpeg, const JpegSegments::Walk &walk, int exif)
{
    for (const JpegSegments::Segment &s : walk.segments) {
        // JFIF wants its header directly after the two-byte start marker, so a new Exif segment
        // goes behind an APP0 found there, and otherwise at offset 2.
        if (s.marker == JpegSegments::APP0 && s.offset == 2)
            return NewExif{s.end(), minimalTIFF(exif, jfifDensity(jpeg, s).value_or(Density()))};
    }
    return NewExif{2, minimalTIFF(exif)};
}

std::optional<QByteArray> exifSegmentWith(const QByteArray &tiff)
{
    // The largest structure let through is 65527 bytes: with 6 for the signature and 2 for the
    // length field it makes 65535, the most that a 16-bit length can state.
    if (tiff.size() >= mostStructure)
        return std::nullopt;
    return JpegSegments::segment(JpegSegments::APP1, exifSignature.toByteArray() + tiff);
}

} // namespace OrientationPatch
