#include "KorveloCore/Metadata/Embedded/JpegXMP.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/FileFormats/IptcTrailers.h"
#include "KorveloCore/Metadata/Embedded/ExtendedXMP.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/PhotoshopResources.h"
#include "KorveloCore/Metadata/XMP.h"

#include <algorithm>

namespace JpegXMP {

namespace {

using JpegSegments::Segment;

const QByteArrayView standardSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArrayView extensionSignature("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr qint64 guidSize = 32;
constexpr qint64 chunkHeader = 35 + guidSize + 8; // signature, GUID, full length, offset
constexpr qint64 chunkRoom = JpegSegments::mostPayload - chunkHeader;

bool isStandard(QByteArrayView jpeg, const Segment &s)
{
    return s.marker == JpegSegments::APP1 && JpegSegments::hasSignature(jpeg, s, standardSignature);
}

bool isExtension(QByteArrayView jpeg, const Segment &s)
{
    return s.marker == JpegSegments::APP1 && JpegSegments::hasSignature(jpeg, s, extensionSignature)
        && s.payloadSize() >= chunkHeader;
}

QByteArrayView payload(QByteArrayView jpeg, const Segment &s)
{
    return jpeg.sliced(s.payloadOffset(), s.payloadSize());
}

// The extension packet from its chunks, which must cover it exactly once.
std::optional<QByteArray> assembled(QByteArrayView jpeg, QList<Segment> chunks)
{
    const auto offsetOf = [&](const Segment &s) { return *ByteReader::be32(payload(jpeg, s), chunkHeader - 4); };
    std::sort(chunks.begin(), chunks.end(), [&](const Segment &a, const Segment &b) { return offsetOf(a) < offsetOf(b); });
    const quint32 total = *ByteReader::be32(payload(jpeg, chunks.first()), chunkHeader - 8);
    QByteArray extension;
    for (const Segment &chunk : chunks) {
        if (*ByteReader::be32(payload(jpeg, chunk), chunkHeader - 8) != total || offsetOf(chunk) != quint32(extension.size()))
            return std::nullopt;
        extension += payload(jpeg, chunk).sliced(chunkHeader);
    }
    return extension.size() == qint64(total) ? std::optional<QByteArray>(extension) : std::nullopt;
}

struct Found
{
    JpegSegments::Walk walk;
    QList<Segment> standard;
    QList<Segment> joined; // the extension chunks joined into `packet`
    QSet<ExtendedXMP::PropertyName> extended; // what that extension held
    std::optional<QByteArray> packet;
};

// Joins the extension that the first standard packet names, when all its chunks are there
// and both parse.
void joinExtension(QByteArrayView jpeg, const QList<Segment> &chunks, const QString &standard, Found &found)
{
    const auto guid = ExtendedXMP::guid(standard);
    if (!guid)
        return;
    QList<Segment> own;
    std::copy_if(chunks.begin(), chunks.end(), std::back_inserter(own), [&](const Segment &s) {
        return payload(jpeg, s).sliced(extensionSignature.size(), guidSize) == guid->toLatin1();
    });
    const auto extension = own.isEmpty() ? std::nullopt : assembled(jpeg, own);
    const auto extensionText = extension ? XMP::decode(*extension) : std::nullopt;
    const auto merged = extensionText ? ExtendedXMP::merged(standard, *extensionText) : std::nullopt;
    if (merged) {
        found.packet = merged->toUtf8();
        found.joined = own;
        found.extended = ExtendedXMP::propertyNames(*extensionText);
    }
}

Found find(QByteArrayView jpeg)
{
    Found found{JpegSegments::walk(jpeg), {}, {}, {}, std::nullopt};
    QList<Segment> chunks;
    for (const Segment &s : std::as_const(found.walk.segments)) {
        if (isStandard(jpeg, s))
            found.standard.append(s);
        else if (isExtension(jpeg, s))
            chunks.append(s);
    }
    if (found.standard.isEmpty())
        return found;
    const QByteArrayView standard = payload(jpeg, found.standard.first()).sliced(standardSignature.size());
    found.packet = standard.toByteArray();
    if (const auto text = XMP::decode(standard))
        joinExtension(jpeg, chunks, *text, found);
    // Other programs read a second standard packet too: what it adds joins the first, so a
    // rewrite, which keeps one packet, keeps it.
    for (const Segment &s : found.standard.sliced(1)) {
        const auto current = XMP::decode(*found.packet);
        const auto second = XMP::decode(payload(jpeg, s).sliced(standardSignature.size()));
        const auto joined = current && second ? ExtendedXMP::withSecond(*current, *second) : std::nullopt;
        if (joined && *joined != *current)
            found.packet = joined->toUtf8();
    }
    return found;
}

QByteArray be32(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

struct NewSegments
{
    QByteArray bytes;
    QByteArray readBack;
};

// The segments of `packet`: one standard segment, or one with an extension when it is
// too large or holds properties that the file's extension held (`extended`), which go
// back there, so that readers find the file's layout and its note as they were.
std::optional<NewSegments> segmentsFor(const QString &packet, const QSet<ExtendedXMP::PropertyName> &extended)
{
    const QByteArray utf8 = packet.toUtf8();
    const bool fits = utf8.size() <= ExtendedXMP::standardRoom;
    const auto split = !fits || !extended.isEmpty() ? ExtendedXMP::split(packet, ExtendedXMP::standardRoom, extended) : std::nullopt;
    if (fits && (!split || split->extension.isEmpty()))
        return NewSegments{JpegSegments::segment(JpegSegments::APP1, standardSignature.toByteArray() + utf8), utf8};
    if (!split)
        return std::nullopt;
    const QByteArray standard = split->standard.toUtf8();
    NewSegments made{JpegSegments::segment(JpegSegments::APP1, standardSignature.toByteArray() + standard), {}};
    for (qint64 offset = 0; offset < split->extension.size(); offset += chunkRoom) {
        const QByteArray chunk = extensionSignature.toByteArray() + split->guid + be32(quint32(split->extension.size()))
            + be32(quint32(offset)) + split->extension.mid(offset, chunkRoom);
        made.bytes += JpegSegments::segment(JpegSegments::APP1, chunk);
    }
    const auto merged = ExtendedXMP::merged(split->standard, QString::fromUtf8(split->extension));
    if (!merged)
        return std::nullopt;
    made.readBack = merged->toUtf8();
    return made;
}

// Where a new packet goes in a file without one: after the JFIF and Exif segments that
// lead the file, as other writers place it.
qsizetype insertionIndex(const QList<Segment> &segments)
{
    qsizetype index = 0;
    while (index < segments.size() && (segments[index].marker == JpegSegments::APP0 || segments[index].marker == JpegSegments::APP1))
        ++index;
    return index;
}

struct Other
{
    quint8 marker = 0;
    QByteArrayView bytes;
    bool replaced = false;
};

// The segments that are not XMP, as they stand or as `replacements` make them.
QList<Other> others(QByteArrayView jpeg, const JpegSegments::Walk &walk, const Replacements &replacements = {})
{
    QList<Other> kept;
    for (const Segment &s : walk.segments) {
        if (isStandard(jpeg, s) || isExtension(jpeg, s))
            continue;
        const auto replacement = replacements.constFind(s.offset);
        if (replacement == replacements.cend()) {
            kept.append({s.marker, jpeg.sliced(s.offset, s.size)});
            continue;
        }
        for (const QByteArray &made : *replacement)
            kept.append({static_cast<quint8>(made[1]), made, true});
    }
    return kept;
}

// The edited file without the trailer that ends the original: the edit itself leaves it as
// it was, and the file's writer then moves its offsets with the length of the segments
// before it (AfcpTrailer::follow) or gives it a new IIM block (IptcTrailers::withBlock);
// found either way.
QByteArrayView withoutTrailer(QByteArrayView original, QByteArrayView edited)
{
    const QByteArrayView trailer = original.sliced(IptcTrailers::before(original).size());
    if (!trailer.isEmpty() && edited.endsWith(trailer))
        return edited.chopped(trailer.size());
    return IptcTrailers::before(edited);
}

} // namespace

std::optional<QByteArray> packet(QByteArrayView jpeg)
{
    return find(jpeg).packet;
}

std::optional<PacketEdit> withPacket(QByteArrayView jpeg, const QString &packet, const Replacements &replacements)
{
    const Found found = find(jpeg);
    if (found.walk.stop != JpegSegments::Stop::Scan)
        return std::nullopt;
    // Records read back from the file's end that would make a trailer reaching into the
    // picture are none a program appended: the check that guards the swap would refuse
    // every edit, so none is made.
    if (!JpegSegments::scanData(IptcTrailers::before(jpeg)))
        return std::nullopt;
    const auto made = segmentsFor(packet, found.extended);
    if (!made)
        return std::nullopt;
    const qsizetype insertAt = found.standard.isEmpty() ? insertionIndex(found.walk.segments) : -1;
    QByteArray header = jpeg.first(2).toByteArray();
    qint64 at = 2;
    for (qsizetype i = 0; i < found.walk.segments.size(); ++i) {
        const Segment &s = found.walk.segments[i];
        header += jpeg.sliced(at, s.offset - at); // fill bytes stay
        at = s.end();
        if (i == insertAt)
            header += made->bytes;
        const bool first = !found.standard.isEmpty() && s.offset == found.standard.first().offset;
        if (first)
            header += made->bytes;
        else if (const auto replacement = replacements.constFind(s.offset); replacement != replacements.cend())
            header += replacement->join();
        else if (!isStandard(jpeg, s) && !found.joined.contains(s))
            header += jpeg.sliced(s.offset, s.size);
    }
    header += jpeg.sliced(at, found.walk.end - at);
    if (insertAt == found.walk.segments.size())
        header.insert(header.size() - (found.walk.end - at), made->bytes);
    if (const auto repaired = PhotoshopResources::padded(header))
        header = *repaired;
    return PacketEdit{ByteEdits(0, found.walk.end, header), made->readBack};
}

bool isFaithful(QByteArrayView original, QByteArrayView edited, const QByteArray &readBack, const Replacements &replacements)
{
    const Found before = find(original);
    const Found after = find(edited);
    const auto scan = JpegSegments::scanData(withoutTrailer(original, edited));
    if (!scan || JpegSegments::scanData(IptcTrailers::before(original)) != scan || after.packet != readBack)
        return false;
    const auto was = others(original, before.walk, replacements);
    const auto is = others(edited, after.walk);
    if (was.size() != is.size())
        return false;
    for (qsizetype i = 0; i < was.size(); ++i) {
        if (was[i].marker == is[i].marker && was[i].bytes == is[i].bytes)
            continue;
        const bool repairable = was[i].marker == JpegSegments::APP13 && !was[i].replaced;
        const auto repaired = repairable ? PhotoshopResources::fix(was[i].bytes.sliced(4)) : std::nullopt;
        if (!repaired || is[i].marker != JpegSegments::APP13 || is[i].bytes.sliced(4) != *repaired)
            return false;
    }
    return true;
}

} // namespace JpegXMP
