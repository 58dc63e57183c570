#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/Metadata/Embedded/EmbeddedXMP.h"
#include "KorveloCore/Metadata/Embedded/HeifItems.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Metadata/Embedded/OrientationPatch.h"
#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"
#include "KorveloCore/Metadata/XMP.h"

#include <mutex>

namespace {

const QString temporaryPrefix = QStringLiteral(".kv-rot-");

[[noreturn]] void refuse(const QString &path)
{
    throw XMP::WriteError::wouldBreakFile(path);
}

void writeJpeg(const QString &path, const QByteArray &file, int exif)
{
    const auto edits = OrientationPatch::patchJPEGInPlace(file, exif);
    if (!edits)
        refuse(path);
    PhotoRewrite::replace(path, temporaryPrefix, file, *edits, [&](const QString &temporary, QByteArrayView written) {
        return JpegSegments::scanData(written) && JpegSegments::scanData(written) == JpegSegments::scanData(file)
            && OrientationFiles::ofFile(temporary) == exif;
    });
}

void writeTiff(const QString &path, const QByteArray &file, int exif)
{
    const auto tiff = TiffStructure::at(file, 0, file.size());
    if (!tiff)
        refuse(path);
    ByteEdits edits;
    switch (OrientationPatch::patchTIFF(*tiff, exif, edits)) {
    case OrientationPatch::TIFFResult::Unreadable:
        refuse(path);
    case OrientationPatch::TIFFResult::Patched:
        break;
    case OrientationPatch::TIFFResult::NotFound: {
        const auto added = TiffEdit::setValue(*tiff, TiffEdit::orientationTag, TiffStructure::Short, tiff->encode16(quint16(exif)));
        if (!added)
            refuse(path);
        for (const ByteEdits::Replacement &r : added->replacements())
            edits.replace(r.offset, r.length, r.bytes);
        break;
    }
    }
    if (const auto packet = TiffEdit::xmp(*tiff)) {
        const qint64 from = packet->data() - file.constData();
        OrientationPatch::patchXMP(file, from, from + packet->size(), exif, edits);
    }
    PhotoRewrite::replace(path, temporaryPrefix, file, edits, [&](const QString &temporary, QByteArrayView written) {
        const auto after = TiffStructure::at(written, 0, written.size());
        return after && TiffEdit::sameContent(*tiff, *after, {TiffEdit::orientationTag, TiffEdit::xmpTag})
            && OrientationFiles::ofFile(temporary) == exif;
    });
}

// The Exif item's bytes with the new orientation: a 4-byte offset to the TIFF header,
// then the structure. A file without one gets the form cameras write.
std::optional<QByteArray> exifItem(const std::optional<QByteArray> &old, int exif)
{
    if (!old)
        return QByteArrayLiteral("\x00\x00\x00\x06") + QByteArrayLiteral("Exif\x00\x00") + OrientationPatch::minimalTIFF(exif);
    const auto offset = ByteReader::be32(*old, 0);
    const qint64 header = offset ? 4 + qint64(*offset) : -1;
    const auto tiff = offset ? TiffStructure::at(*old, header, old->size()) : std::nullopt;
    if (!tiff)
        return std::nullopt;
    ByteEdits edits;
    switch (OrientationPatch::patchTIFF(*tiff, exif, edits)) {
    case OrientationPatch::TIFFResult::Patched:
        return edits.applied(*old);
    case OrientationPatch::TIFFResult::Unreadable:
        return std::nullopt;
    case OrientationPatch::TIFFResult::NotFound:
        break;
    }
    const auto grown = OrientationPatch::addOrientation(QByteArrayView(*old).sliced(header), exif);
    return grown ? std::optional<QByteArray>(old->first(header) + *grown) : std::nullopt;
}

void writeHeif(const QString &path, const QByteArray &file, int exif)
{
    const auto item = exifItem(HeifItems::data(file, HeifItems::Kind::Exif), exif);
    const auto withExif = item ? HeifItems::withData(file, HeifItems::Kind::Exif, *item) : std::nullopt;
    if (!withExif)
        refuse(path);
    // Two items change, each edit moving offsets: the second is made on the first's result.
    const QByteArray staged = withExif->applied(file);
    ByteEdits edits;
    QList<HeifItems::Kind> changed{HeifItems::Kind::Exif};
    if (const auto packet = HeifItems::data(staged, HeifItems::Kind::Xmp)) {
        ByteEdits digits;
        OrientationPatch::patchXMP(*packet, 0, packet->size(), exif, digits);
        if (!digits.isEmpty()) {
            const auto withXmp = HeifItems::withData(staged, HeifItems::Kind::Xmp, digits.applied(*packet));
            if (!withXmp)
                refuse(path);
            edits = *withXmp;
        }
        changed.append(HeifItems::Kind::Xmp);
    }
    PhotoRewrite::replace(path, temporaryPrefix, staged, edits, [&](const QString &temporary, QByteArrayView written) {
        return HeifItems::sameContent(file, written, changed) && OrientationFiles::ofFile(temporary) == exif;
    });
}

} // namespace

void OrientationFiles::writeEmbedded(const QString &path, qint64 exif)
{
    if (exif < 1 || exif > 8)
        refuse(path);
    // Held like every rewrite of embedded metadata: a turn interleaved with an edit of the
    // same file's packet would lose one of the two.
    std::scoped_lock lock(XMP::fileLock());
    // Turning never breaks a signed original, whatever the settings say.
    if (Provenance::hasCredentials(path))
        throw XMP::WriteError::signedFile(path);
    if (PSD::isPSD(path)) {
        PSD::setXMP(path, patch(PSD::xmp(path).value_or(XMP::emptyPacket()), exif));
        return;
    }
    const QByteArray file = PhotoRewrite::readPhoto(path);
    const auto container = EmbeddedXMP::container(file);
    if (!container)
        refuse(path);
    switch (*container) {
    case EmbeddedXMP::Container::Jpeg:
        writeJpeg(path, file, int(exif));
        return;
    case EmbeddedXMP::Container::Tiff:
        writeTiff(path, file, int(exif));
        return;
    case EmbeddedXMP::Container::Heif:
        writeHeif(path, file, int(exif));
        return;
    }
    refuse(path);
}
