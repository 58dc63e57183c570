/*
 * Reads, replaces and checks the XMP packet of a file by handing each step to the code for its
 * container. A caller first gets the container from the content, then passes it to the other
 * functions, which don't detect it again. Edits come back as a PacketEdit rather than being
 * applied here. The faithfulness check takes the bytes before and after such an edit and allows
 * only the differences the caller names.
 */
#include "KorveloCore/Metadata/Embedded/EmbeddedXMP.h"

#include "KorveloCore/FileFormats/IptcTrailers.h"
#include "KorveloCore/Metadata/Embedded/HeifItems.h"
#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Metadata/Embedded/JpegXMP.h"
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"

namespace EmbeddedXMP {

namespace {

std::optional<TiffStructure> tiffOf(QByteArrayView file)
{
    return TiffStructure::at(file, 0, file.size());
}

} // namespace

std::optional<Container> container(QByteArrayView file)
{
    if (JpegSegments::isJpeg(file))
        return Container::Jpeg;
    // There is no separate signature test here: a file counts as TIFF when its structure can be
    // read from offset 0, and otherwise goes on to the HEIF test.
    if (tiffOf(file))
        return Container::Tiff;
    if (IsoBoxes::isHeif(file))
        return Container::Heif;
    return std::nullopt;
}

std::optional<QByteArray> packet(Container container, QByteArrayView file)
{
    switch (container) {
    case Container::Jpeg:
        return JpegXMP::packet(file);
    case Container::Tiff: {
        const auto tiff = tiffOf(file);
        const auto value = tiff ? TiffEdit::xmp(*tiff) : std::nullopt;
        return value ? std::optional<QByteArray>(value->toByteArray()) : std::nullopt;
    }
    case Container::Heif:
        return HeifItems::data(file, HeifItems::Kind::Xmp);
    }
    return std::nullopt;
}

std::optional<PacketEdit> withPacket(Container container, QByteArrayView file, const QString &packet,
                                     const JpegXMP::Replacements &jpegSegments)
{
    switch (container) {
    case Container::Jpeg:
        return JpegXMP::withPacket(file, packet, jpegSegments);
    case Container::Tiff: {
        const auto tiff = tiffOf(file);
        return tiff ? TiffEdit::withXmp(*tiff, packet.toUtf8()) : std::nullopt;
    }
    case Container::Heif: {
        // Encoded once, so the bytes stored in the item and those reported in the PacketEdit are
        // the same.
        const QByteArray bytes = packet.toUtf8();
        auto edits = HeifItems::withData(file, HeifItems::Kind::Xmp, bytes);
        return edits ? std::optional<PacketEdit>(PacketEdit{std::move(*edits), bytes}) : std::nullopt;
    }
    }
    return std::nullopt;
}

bool isFaithful(Container container, QByteArrayView original, QByteArrayView edited, const QByteArray &readBack,
                const Alongside &alongside)
{
    switch (container) {
    case Container::Jpeg:
        // The trailer is compared only when the caller says its IIM block was replaced.
        return JpegXMP::isFaithful(original, edited, readBack, alongside.jpegSegments)
            && (!alongside.trailerIptc
                || IptcTrailers::sameEntries(original, edited, QByteArrayView(*alongside.trailerIptc)));
    case Container::Tiff: {
        const auto before = tiffOf(original);
        const auto after = tiffOf(edited);
        // The XMP tag is exempt from the comparison because it was meant to change; its new value
        // is then checked on its own. A packet that is absent afterwards doesn't equal readBack,
        // so it fails.
        return before && after && TiffEdit::sameContent(*before, *after, alongside.tiffTags + QList<quint16>{TiffEdit::xmpTag})
            && TiffEdit::xmp(*after) == readBack;
    }
    case Container::Heif: {
        // As with TIFF, an item listed here is left out of the comparison and must match its
        // expected data instead. Exif is listed only when new data for it is given; otherwise it
        // has to be unchanged.
        QList<HeifItems::Kind> changed{HeifItems::Kind::Xmp};
        if (alongside.heifExif)
            changed.append(HeifItems::Kind::Exif);
        return HeifItems::sameContent(original, edited, changed) && HeifItems::data(edited, HeifItems::Kind::Xmp) == readBack
            && (!alongside.heifExif || HeifItems::data(edited, HeifItems::Kind::Exif) == alongside.heifExif);
    }
    }
    return false;
}

} // namespace EmbeddedXMP
