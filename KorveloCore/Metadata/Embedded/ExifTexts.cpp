/*
 * Carries changes of three IPTC fields over to the matching text tags in Exif data. One function
 * works out which tag values differ, and the others wrap it for the places a TIFF structure can
 * stand: on its own, in a HEIF item or in a JPEG segment. Tags that IFD0 lacks are not added. The
 * wrappers keep the bytes that come before the TIFF structure, since its offsets count from its
 * own start.
 */
#include "KorveloCore/Metadata/Embedded/ExifTexts.h"

#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Metadata/Embedded/HeifItems.h"
#include "KorveloCore/FileFormats/TiffStructure.h"

#include <algorithm>

namespace ExifTexts {

namespace {

// The size is given because the two closing NULs belong to the signature, and measuring the
// literal would stop at the first.
const QByteArrayView signature("Exif\0\0", 6);

struct Mapping
{
    const char *fieldId;
    quint16 tag;
};

constexpr Mapping mappings[] = {
    {"Description/Caption", 0x010E},
    {"Creator/Photographer", 0x013B},
    {"Copyright", 0x8298},
};

QByteArray textOf(const Mapping &mapping, const std::optional<IPTC::Value> &value)
{
    // A cleared field becomes a lone NUL, an empty text that keeps the tag in place.
    if (!value)
        return QByteArray(1, '\0');
    const auto row = IPTC::field(QLatin1String(mapping.fieldId));
    // List fields are joined into one text: "Ann" and "Bob" become "Ann; Bob" plus the closing
    // NUL, 9 bytes.
    const QString text = row && row->isList() ? value->items().join(QStringLiteral("; ")) : value->text();
    return text.toUtf8() + '\0';
}

} // namespace

QList<TiffEdit::TagValue> tiffTags(const TiffStructure &tiff, const IPTC::Changes &changes)
{
    const auto ifd0 = tiff.ifd(tiff.firstIfdOffset());
    QList<TiffEdit::TagValue> values;
    for (const Mapping &mapping : mappings) {
        const auto change = changes.constFind(QLatin1String(mapping.fieldId));
        const TiffStructure::Entry *entry = ifd0 ? ifd0->find(mapping.tag) : nullptr;
        if (change == changes.cend() || !entry)
            continue;
        const QByteArray text = textOf(mapping, *change);
        // The comparison is of raw bytes, closing NUL included. An old value that can't be read
        // counts as different and is written anew.
        if (const auto old = tiff.value(*entry); !old || *old != text)
            values.append({mapping.tag, TiffStructure::Ascii, text});
    }
    return values;
}

std::optional<QByteArray> withTexts(QByteArrayView tiffBytes, const IPTC::Changes &changes)
{
    const auto tiff = TiffStructure::at(tiffBytes, 0, tiffBytes.size());
    // An unreadable structure and a lack of differences both give an empty list here, so callers
    // can't tell them apart by the result.
    const QList<TiffEdit::TagValue> values = tiff ? tiffTags(*tiff, changes) : QList<TiffEdit::TagValue>();
    return values.isEmpty() ? std::nullopt : TiffEdit::withValues(tiffBytes, values);
}

std::optional<QByteArray> withTextsInHeifItem(QByteArrayView exifItem, const IPTC::Changes &changes)
{
    const auto start = HeifItems::exifTiffStart(exifItem);
    const auto edited = start ? withTexts(exifItem.sliced(*start), changes) : std::nullopt;
    return edited ? std::optional<QByteArray>(exifItem.first(*start).toByteArray() + *edited) : std::nullopt;
}

std::optional<JpegXMP::Replacements> jpegSegments(QByteArrayView jpeg, const IPTC::Changes &changes)
{
    const auto segments = JpegSegments::walk(jpeg).segments;
    // APP1 segments also carry XMP, so the marker alone doesn't identify the Exif one.
    const auto exif = std::find_if(segments.begin(), segments.end(), [&](const JpegSegments::Segment &s) {
        return s.marker == JpegSegments::APP1 && JpegSegments::hasSignature(jpeg, s, signature);
    });
    if (exif == segments.end())
        return JpegXMP::Replacements();
    const QByteArrayView tiffBytes = jpeg.sliced(exif->payloadOffset(), exif->payloadSize()).sliced(signature.size());
    const auto tiff = TiffStructure::at(tiffBytes, 0, tiffBytes.size());
    if (!tiff)
        return std::nullopt;
    // Asked before editing because withTexts gives nothing both when no tag changes and when the
    // edit fails; here the first means no replacements and the second an error.
    if (tiffTags(*tiff, changes).isEmpty())
        return JpegXMP::Replacements();
    const auto edited = withTexts(tiffBytes, changes);
    // The signature shares the segment's payload with the edited structure, so it counts towards
    // the limit.
    if (!edited || signature.size() + edited->size() > JpegSegments::mostPayload)
        return std::nullopt;
    return JpegXMP::Replacements{{exif->offset, {JpegSegments::segment(JpegSegments::APP1, signature.toByteArray() + *edited)}}};
}

} // namespace ExifTexts
