#include "KorveloCore/Metadata/Embedded/ExifTexts.h"

#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/TiffStructure.h"
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"

#include <algorithm>

namespace ExifTexts {

namespace {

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
    if (!value)
        return QByteArray(1, '\0');
    const auto row = IPTC::field(QLatin1String(mapping.fieldId));
    const QString text = row && row->isList() ? value->items().join(QStringLiteral("; ")) : value->text();
    return text.toUtf8() + '\0';
}

} // namespace

std::optional<JpegXMP::Replacements> jpegSegments(QByteArrayView jpeg, const IPTC::Changes &changes)
{
    const auto segments = JpegSegments::walk(jpeg).segments;
    const auto exif = std::find_if(segments.begin(), segments.end(), [&](const JpegSegments::Segment &s) {
        return s.marker == JpegSegments::APP1 && JpegSegments::hasSignature(jpeg, s, signature);
    });
    if (exif == segments.end())
        return JpegXMP::Replacements();
    QByteArray tiffBytes = jpeg.sliced(exif->payloadOffset(), exif->payloadSize()).sliced(signature.size()).toByteArray();
    bool changed = false;
    for (const Mapping &mapping : mappings) {
        const auto change = changes.constFind(QLatin1String(mapping.fieldId));
        if (change == changes.cend())
            continue;
        const auto tiff = TiffStructure::at(tiffBytes, 0, tiffBytes.size());
        const auto ifd0 = tiff ? tiff->ifd(tiff->firstIfdOffset()) : std::nullopt;
        if (!ifd0)
            return std::nullopt;
        const TiffStructure::Entry *entry = ifd0->find(mapping.tag);
        if (!entry)
            continue;
        const QByteArray text = textOf(mapping, *change);
        if (const auto old = tiff->value(*entry); old && *old == text)
            continue;
        const auto edits = TiffEdit::setValue(*tiff, mapping.tag, TiffStructure::Ascii, text);
        if (!edits)
            return std::nullopt;
        tiffBytes = edits->applied(tiffBytes);
        changed = true;
    }
    if (!changed)
        return JpegXMP::Replacements();
    const QByteArray payload = signature.toByteArray() + tiffBytes;
    if (payload.size() > JpegSegments::mostPayload)
        return std::nullopt;
    return JpegXMP::Replacements{{exif->offset, {JpegSegments::segment(JpegSegments::APP1, payload)}}};
}

} // namespace ExifTexts
