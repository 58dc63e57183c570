#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include "KorveloCore/FileFormats/AfcpTrailer.h"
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

// Refused before anything is written: the edit can't be made in this file.
[[noreturn]] void refuse(const QString &path)
{
    throw XMP::WriteError::cannotEdit(path);
}

void writeJpeg(const QString &path, const QByteArray &file, int exif)
{
    const auto edits = OrientationPatch::patchJPEGInPlace(file, exif);
    if (!edits)
        refuse(path);
    PhotoRewrite::replace(path, temporaryPrefix, file, *edits, [&](const QString &temporary, QByteArrayView written) {
        const auto scan = JpegSegments::scanData(AfcpTrailer::before(written));
        return scan && scan == JpegSegments::scanData(AfcpTrailer::before(file))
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
            if (!edits.replace(r.offset, r.length, r.bytes))
                refuse(path);
        break;
    }
    }
    if (const auto packet = TiffEdit::xmp(*tiff)) {
        const qint64 from = packet->data() - file.constData();
        if (!OrientationPatch::patchXMP(file, from, from + packet->size(), exif, edits))
            refuse(path);
    }
    PhotoRewrite::replace(path, temporaryPrefix, file, edits, [&](const QString &temporary, QByteArrayView written) {
        const auto after = TiffStructure::at(written, 0, written.size());
        return after && TiffEdit::sameContent(*tiff, *after, {TiffEdit::orientationTag, TiffEdit::xmpTag})
            && OrientationFiles::ofFile(temporary) == exif;
    });
}

// The TIFF structure of an Exif item.
std::optional<TiffStructure> exifStructure(const QByteArray &item)
{
    const auto start = HeifItems::exifTiffStart(item);
    return start ? TiffStructure::at(item, *start, item.size()) : std::nullopt;
}

// The Exif item with an upright orientation; none when it has none to change.
std::optional<QByteArray> uprightExif(const std::optional<QByteArray> &old)
{
    const auto tiff = old ? exifStructure(*old) : std::nullopt;
    ByteEdits edits;
    if (!tiff || OrientationPatch::patchTIFF(*tiff, 1, edits) != OrientationPatch::TIFFResult::Patched)
        return std::nullopt;
    const QByteArray upright = edits.applied(*old);
    return upright != *old ? std::optional<QByteArray>(upright) : std::nullopt;
}

// Whether a written Exif item is the old one with nothing changed but its orientation,
// which now reads upright: the check a rewritten TIFF passes, for the item's structure.
bool isUprightCopy(const QByteArray &old, const std::optional<QByteArray> &written)
{
    const auto before = exifStructure(old);
    const auto after = written ? exifStructure(*written) : std::nullopt;
    if (!before || !after || written->first(after->base()) != QByteArrayView(old).first(before->base())
        || !TiffEdit::sameContent(*before, *after, {TiffEdit::orientationTag}))
        return false;
    const auto ifd0 = after->ifd(after->firstIfdOffset());
    const auto *entry = ifd0 ? ifd0->find(TiffEdit::orientationTag) : nullptr;
    return entry && after->numbers(*entry) == QList<quint64>{1};
}

// HEIF readers turn the picture by the transform properties of its primary image and leave
// its Exif orientation aside: the turn goes there, and the Exif and XMP orientations say
// upright, so that a reader going by those does not turn the picture a second time.
void writeHeif(const QString &path, const QByteArray &file, int exif)
{
    // Each edit moves offsets: the next one is made on the result of the one before.
    QByteArray staged = file;
    const auto exifItem = HeifItems::data(file, HeifItems::Kind::Exif);
    QList<HeifItems::Kind> changed;
    const auto stage = [&](HeifItems::Kind kind, const QByteArray &data) {
        const auto edits = HeifItems::withData(staged, kind, data);
        if (!edits)
            refuse(path);
        staged = edits->applied(staged);
        changed.append(kind);
    };
    if (const auto item = uprightExif(exifItem))
        stage(HeifItems::Kind::Exif, *item);
    if (const auto packet = HeifItems::data(staged, HeifItems::Kind::Xmp)) {
        ByteEdits digits;
        if (!OrientationPatch::patchXMP(*packet, 0, packet->size(), 1, digits))
            refuse(path);
        if (const QByteArray upright = digits.applied(*packet); upright != *packet)
            stage(HeifItems::Kind::Xmp, upright);
    }
    const auto turn = HeifItems::withOrientation(staged, Orientation::fromExif(exif));
    if (!turn)
        refuse(path);
    PhotoRewrite::replace(path, temporaryPrefix, staged, *turn, [&](const QString &temporary, QByteArrayView written) {
        return HeifItems::sameContent(file, written, changed, true) && OrientationFiles::ofFile(temporary) == exif
            && (!changed.contains(HeifItems::Kind::Exif) || isUprightCopy(*exifItem, HeifItems::data(written, HeifItems::Kind::Exif)));
    });
}

} // namespace

void OrientationFiles::writeEmbedded(const QString &path, qint64 exif)
{
    if (exif < 1 || exif > 8)
        throw XMP::WriteError::wouldBreakFile(path);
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
