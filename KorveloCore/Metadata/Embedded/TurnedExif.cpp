/*
 * Works on a copy of an EXIF structure in up to two steps: the pixel dimensions trade values, then
 * the thumbnail gives way to its turned form. Both steps find their entries through the
 * TiffStructure parsed from the untouched input. The first step therefore overwrites bytes without
 * shifting them, which keeps the entry positions valid for the second. A step that lacks what it
 * needs leaves the bytes as it got them.
 */
#include "KorveloCore/Metadata/Embedded/TurnedExif.h"

#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/TiffStructure.h"
#include "KorveloCore/Imaging/JpegTransform.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Support/ByteEdits.h"

#include <QByteArrayView>

namespace TurnedExif {

namespace {

constexpr quint16 exifDirectoryTag = 0x8769;
constexpr quint16 pixelWidthTag = 0xA002;
constexpr quint16 pixelHeightTag = 0xA003;
constexpr quint16 thumbnailOffsetTag = 0x0201;
constexpr quint16 thumbnailLengthTag = 0x0202;
// What an EXIF segment's payload holds before the structure: "Exif\0\0".
constexpr qint64 signatureSize = 6;

using Entry = TiffStructure::Entry;

// Null is accepted, so a failed find can be passed straight in. A count other than 1 gives
// nothing.
std::optional<quint32> numberOf(const TiffStructure &tiff, const Entry *entry)
{
    const auto numbers = entry && entry->count == 1 ? tiff.numbers(*entry) : std::nullopt;
    return numbers && numbers->size() == 1 ? std::optional<quint32>(quint32(numbers->first())) : std::nullopt;
}

// The entry holding `value` instead, in its own type where that holds it, else as a Long.
QByteArray withNumber(const TiffStructure &tiff, const Entry &entry, quint32 value)
{
    // A Short fills two of the four value bytes, so two zero bytes follow it. 70000 would turn the
    // entry into a Long.
    if (entry.type == TiffStructure::Short && value <= 0xFFFF)
        return tiff.encodeEntry(entry.tag, TiffStructure::Short, 1, tiff.encode16(quint16(value)) + QByteArray(2, '\0'));
    return tiff.encodeEntry(entry.tag, TiffStructure::Long, 1, tiff.encode32(value));
}

// Both dimension entries hold their value in their own field, so trading the values
// moves nothing else.
void swapDimensions(const TiffStructure &tiff, const TiffStructure::Ifd &ifd0, ByteEdits &edits)
{
    const std::optional<quint32> directory = numberOf(tiff, ifd0.find(exifDirectoryTag));
    const std::optional<TiffStructure::Ifd> exif = directory ? tiff.ifd(*directory) : std::nullopt;
    const Entry *width = exif ? exif->find(pixelWidthTag) : nullptr;
    const Entry *height = exif ? exif->find(pixelHeightTag) : nullptr;
    const std::optional<quint32> across = numberOf(tiff, width);
    const std::optional<quint32> down = numberOf(tiff, height);
    if (!across || !down)
        return;
    // Each entry keeps its tag and position: 4000 by 3000 becomes 3000 by 4000. If either
    // replacement is refused both are dropped, since half a trade would leave two equal sides.
    if (!edits.replace(width->position, 12, withNumber(tiff, *width, *down))
        || !edits.replace(height->position, 12, withNumber(tiff, *height, *across)))
        edits = ByteEdits();
}

// The structure with IFD1's thumbnail turned; the structure as it was when there is none
// that turns and fits.
QByteArray withTurnedThumbnail(QByteArray structure, const TiffStructure &tiff, const TiffStructure::Ifd &ifd1,
                               int orientation)
{
    const Entry *offsetEntry = ifd1.find(thumbnailOffsetTag);
    const Entry *lengthEntry = ifd1.find(thumbnailLengthTag);
    const std::optional<quint32> offset = numberOf(tiff, offsetEntry);
    const std::optional<quint32> length = numberOf(tiff, lengthEntry);
    const auto thumbnail = offset && length ? tiff.bytes(*offset, *length) : std::nullopt;
    const std::optional<QByteArray> turned = thumbnail ? JpegTransform::turnedUpright(*thumbnail, orientation) : std::nullopt;
    if (!turned)
        return structure;
    // The old thumbnail may be cut off only when it reaches exactly to the end and both entries
    // lie wholly before it; the cut would otherwise take other bytes along.
    const bool endsStructure = qint64(*offset) + *length == structure.size()
        && offsetEntry->position + 12 <= *offset && lengthEntry->position + 12 <= *offset;
    // TIFF places values at even offsets.
    qint64 at = endsStructure ? *offset : structure.size() + (structure.size() & 1);
    // Checked before the first change, so giving up returns the structure whole.
    if (at + turned->size() + signatureSize > JpegSegments::mostPayload)
        return structure;
    // Cuts off the old thumbnail or pads an odd size with one zero byte. In 1000 bytes, a
    // thumbnail at 600 with length 400 is rewritten at 600; after 1001 bytes that end otherwise,
    // the new one starts at 1002.
    structure.resize(at, '\0');
    structure.append(*turned);
    structure.replace(offsetEntry->position, 12, withNumber(tiff, *offsetEntry, quint32(at)));
    structure.replace(lengthEntry->position, 12, withNumber(tiff, *lengthEntry, quint32(turned->size())));
    return structure;
}

} // namespace

QByteArray turned(QByteArrayView tiff, int orientation)
{
    const std::optional<TiffStructure> structure = TiffStructure::at(tiff, 0, tiff.size());
    const QList<TiffStructure::Ifd> chain = structure ? structure->chain(2) : QList<TiffStructure::Ifd>();
    if (chain.isEmpty())
        return tiff.toByteArray();
    ByteEdits edits;
    if (Orientation::fromExif(orientation).swapsSides())
        swapDimensions(*structure, chain.first(), edits);
    QByteArray result = edits.applied(tiff);
    // Not tied to the swap above: a half turn keeps the sides but still has to turn the thumbnail.
    return chain.size() > 1 ? withTurnedThumbnail(std::move(result), *structure, chain.at(1), orientation) : result;
}

} // namespace TurnedExif
