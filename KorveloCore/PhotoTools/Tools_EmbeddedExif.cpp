/*
 * Sets capture dates and resolutions in photos, inside the file's EXIF where the format allows it
 * and in a sidecar or the embedded XMP otherwise. For EXIF, rewriteMetadata() picks a writer by
 * the container found in the bytes. Each writer hands the current TIFF structure to the caller's
 * edit, drops the values already there, turns the rest into byte edits, keeps a backup and then
 * replaces the file, passing a check that compares the written bytes with the old ones. The XMP
 * file lock is held from the first read to the replacement.
 */
#include "KorveloCore/PhotoTools/Tools_EmbeddedExif.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/FileFormats/AfcpTrailer.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Metadata/Embedded/EmbeddedXMP.h"
#include "KorveloCore/Metadata/Embedded/HeifItems.h"
#include "KorveloCore/Metadata/Embedded/OrientationPatch.h"
#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"
#include "KorveloCore/PhotoTools/Tools_Temporary.h"

#include <QFileInfo>

#include <cmath>
#include <mutex>
#include <numeric>

namespace Tools {

namespace {

// A new Exif item: the offset of the TIFF header past the 4-byte offset field, then the
// header EXIF segments carry too.
const QByteArray newExifItemHeader("\0\0\0\6Exif\0\0", 10);
// The EXIF orientation for a block made from nothing, when the file has none of its own.
constexpr int upright = 1;

constexpr quint16 dateTimeOriginalTag = 36867;
constexpr quint16 dateTimeDigitizedTag = 36868;
constexpr quint16 subSecTimeOriginalTag = 37521;
constexpr quint16 subSecTimeDigitizedTag = 37522;
// These three belong in the first directory (IFD0), the date tags above in the Exif directory;
// ExifValues keeps a separate list for each.
constexpr quint16 xResolutionTag = 282;
constexpr quint16 yResolutionTag = 283;
constexpr quint16 resolutionUnitTag = 296;
constexpr quint16 inches = 2;

// Being noreturn, it lets callers use an optional right after the test that calls it.
[[noreturn]] void refuse(const QString &path)
{
    throw XMP::WriteError::cannotEdit(path);
}

bool isEmpty(const ExifValues &values)
{
    return values.image.isEmpty() && values.exif.isEmpty();
}

// The values the structure does not hold yet.
ExifValues pending(const TiffStructure &tiff, const ExifValues &values)
{
    const auto ifd0 = tiff.ifd(tiff.firstIfdOffset());
    // Compares the raw bytes of the values, so an edit has to encode numbers in the structure's
    // own byte order and end text with its NUL. Otherwise a value already there would count as
    // pending and the file would be rewritten for nothing.
    const auto holds = [](const std::optional<QByteArrayView> &old, const TiffEdit::TagValue &value) {
        return old && *old == QByteArrayView(value.value);
    };
    ExifValues left;
    for (const TiffEdit::TagValue &value : values.image) {
        const auto *entry = ifd0 ? ifd0->find(value.tag) : nullptr;
        if (!holds(entry ? tiff.value(*entry) : std::nullopt, value))
            left.image.append(value);
    }
    for (const TiffEdit::TagValue &value : values.exif) {
        if (!holds(TiffEdit::exifValue(tiff, value.tag), value))
            left.exif.append(value);
    }
    return left;
}

// Whether a written structure holds the values and, apart from them, all `before` held
// (none when the file had no EXIF).
bool isEdited(const std::optional<TiffStructure> &before, const std::optional<TiffStructure> &after, const ExifValues &values)
{
    if (!after || !isEmpty(pending(*after, values)))
        return false;
    if (!before)
        return true;
    QList<quint16> changed;
    for (const QList<TiffEdit::TagValue> *list : {&values.image, &values.exif})
        for (const TiffEdit::TagValue &value : *list)
            changed.append(value.tag);
    // The first Exif directory in a file needs a pointer to it in IFD0, so that tag may be new as
    // well. Where the pointer was there before, it isn't added to the exceptions.
    const auto ifd0 = before->ifd(before->firstIfdOffset());
    if (ifd0 && !ifd0->find(TiffEdit::exifPointerTag))
        changed.append(TiffEdit::exifPointerTag);
    return TiffEdit::sameContent(*before, *after, changed);
}

// Edits that set the values in the structure; none when it can't be edited safely.
std::optional<ByteEdits> edited(const TiffStructure &tiff, const ExifValues &values)
{
    return TiffEdit::setValues(tiff, values.image, values.exif);
}

// With `readFrom`, the photo still open that `file` was read from: the kernel copies it.
void keepOnce(const QString &path, const QByteArray &file, const std::optional<QString> &backupRoot, int readFrom = -1)
{
    if (backupRoot)
        XMP::backupOnce(path, file, *backupRoot, readFrom);
}

void writeJpeg(const QString &path, const PhotoRewrite::Original &original, const ExifEdit &edit, const std::optional<QString> &backupRoot)
{
    const QByteArray &file = original.bytes;
    const JpegSegments::Walk walk = JpegSegments::walk(file);
    if (walk.stop == JpegSegments::Stop::BadLength)
        refuse(path);
    const auto segment = OrientationPatch::exifSegmentOf(file, walk);
    const OrientationPatch::NewExif made = OrientationPatch::newExif(file, walk, upright);
    // The edits are worked out on this copy of the TIFF data, whose offsets start at 0, not on the
    // file. That is why a whole new segment is built from it and put into the file in one piece.
    const QByteArray body = segment ? OrientationPatch::exifBody(file, *segment).toByteArray() : made.tiff;
    const auto before = TiffStructure::at(body, 0, body.size());
    if (!before)
        refuse(path);
    const ExifValues values = edit(*before);
    const ExifValues left = pending(*before, values);
    // Values found in EXIF that was only just made are not in the file yet, so having nothing left
    // ends the work only when the segment was read from the file.
    if (segment && isEmpty(left))
        return;
    const auto edits = edited(*before, left);
    const auto newSegment = edits ? OrientationPatch::exifSegmentWith(edits->applied(body)) : std::nullopt;
    if (!newSegment)
        refuse(path);
    // Swaps the old segment for the new one, or inserts the new one at made.at by replacing 0
    // bytes.
    const ByteEdits fileEdits = segment ? ByteEdits(segment->offset, segment->size, *newSegment) : ByteEdits(made.at, 0, *newSegment);
    // Placed after the last refusal, so an edit that can't be made leaves no backup copy behind,
    // and before the replacement, while the photo still holds its old bytes.
    keepOnce(path, file, backupRoot, original.file.get());
    const auto scan = JpegSegments::scanData(AfcpTrailer::before(file));
    PhotoRewrite::replace(path, temporaryPrefix, original, fileEdits, [&](const QString &, QByteArrayView written) {
        const auto writtenSegment = OrientationPatch::exifSegmentOf(written, JpegSegments::walk(written));
        const QByteArrayView writtenBody = writtenSegment ? OrientationPatch::exifBody(written, *writtenSegment) : QByteArrayView();
        // `scan` is tested by itself because two missing scans would compare equal and let the
        // result pass. The check takes `values` and not `left`, so those that were already there
        // must have survived too. Without an old segment `before` describes made-up EXIF, so there
        // is nothing of the file's to compare.
        return scan && scan == JpegSegments::scanData(AfcpTrailer::before(written))
            && isEdited(segment ? before : std::nullopt, TiffStructure::at(writtenBody, 0, writtenBody.size()), values);
    });
}

void writeTiff(const QString &path, const QByteArray &file, const ExifEdit &edit, const std::optional<QString> &backupRoot)
{
    // The file itself is the structure here, so the edits count from the start of the file and go
    // to the replacement as they are.
    const auto before = TiffStructure::at(file, 0, file.size());
    if (!before)
        refuse(path);
    const ExifValues values = edit(*before);
    const ExifValues left = pending(*before, values);
    if (isEmpty(left))
        return;
    const auto edits = edited(*before, left);
    if (!edits)
        refuse(path);
    keepOnce(path, file, backupRoot);
    PhotoRewrite::replace(path, temporaryPrefix, file, *edits, [&](const QString &, QByteArrayView written) {
        return isEdited(before, TiffStructure::at(written, 0, written.size()), values);
    });
}

void writeHeif(const QString &path, const QByteArray &file, const ExifEdit &edit, const std::optional<QString> &backupRoot)
{
    const auto item = HeifItems::data(file, HeifItems::Kind::Exif);
    const QByteArray old = item ? *item : newExifItemHeader + OrientationPatch::minimalTIFF(upright);
    // In a new item the offset field holds 6, so the TIFF data starts at 4 + 6 = 10, just past the
    // header put in front of it.
    const auto start = HeifItems::exifTiffStart(old);
    // Opened on the whole item with the start passed in, so the edits count from the item's first
    // byte and can be applied to `old` directly.
    const auto before = start ? TiffStructure::at(old, *start, old.size()) : std::nullopt;
    if (!before)
        refuse(path);
    const ExifValues values = edit(*before);
    const ExifValues left = pending(*before, values);
    if (item && isEmpty(left))
        return;
    const auto edits = edited(*before, left);
    const auto fileEdits = edits ? HeifItems::withData(file, HeifItems::Kind::Exif, edits->applied(old)) : std::nullopt;
    if (!fileEdits)
        refuse(path);
    keepOnce(path, file, backupRoot);
    PhotoRewrite::replace(path, temporaryPrefix, file, *fileEdits, [&](const QString &, QByteArrayView written) {
        const auto writtenItem = HeifItems::data(written, HeifItems::Kind::Exif);
        const auto writtenStart = writtenItem ? HeifItems::exifTiffStart(*writtenItem) : std::nullopt;
        // The bytes in front of the TIFF data, the offset field among them, must come back
        // unchanged; the structure check below starts after them.
        if (!writtenStart || writtenItem->first(*writtenStart) != old.first(*start))
            return false;
        return HeifItems::sameContent(file, written, {HeifItems::Kind::Exif})
            && isEdited(item ? before : std::nullopt, TiffStructure::at(*writtenItem, *writtenStart, writtenItem->size()), values);
    });
}

// Goes by the extension alone, while rewriteMetadata() goes by the bytes: a file with a fitting
// name but no known container inside is refused there, not sent to a sidecar.
bool keepsExifInside(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return embeddedMetadataExtensions().contains(extension) && !PSD::extensions().contains(extension);
}

// Whether the file's own packet holds a capture date to keep in step; a file without one
// is given none.
bool holdsEmbeddedCaptureDate(const QString &path)
{
    const QByteArray file = PhotoRewrite::readPhoto(path);
    const auto container = EmbeddedXMP::container(file);
    const auto packet = container ? EmbeddedXMP::packet(*container, file) : std::nullopt;
    return packet && holdsCaptureDate(QString::fromUtf8(*packet));
}

QByteArray ascii(const QString &text)
{
    // EXIF text counts its closing NUL as part of the value. The callers pass only digits, colons
    // and spaces, so Latin-1 loses nothing.
    return text.toLatin1() + '\0';
}

} // namespace

// `edit` receives the file's EXIF structure, or a minimal new one when a JPEG or HEIF file has
// none, and returns the values wanted. If the file holds them all already, it is left untouched
// and no backup is made. Whatever can't be edited ends in an exception, not in a partial change.
void rewriteMetadata(const QString &path, const ExifEdit &edit, const std::optional<QString> &backupRoot)
{
    if (PSD::extensions().contains(QFileInfo(path).suffix().toLower()))
        throw XMP::WriteError::wouldBreakFile(path);
    // Ingest threads, the sheets' write queues and the panels edit the same files: a
    // read-modify-write interleaved with another would silently undo it.
    std::scoped_lock lock(XMP::fileLock());
    // Content credentials are bound to the file's contents by hashes, so a signed file is turned
    // away before anything is read for editing.
    if (Provenance::hasCredentials(path))
        throw XMP::WriteError::signedFile(path);
    // Kept open, so that a JPEG's safety copy and the runs its rewrite keeps are copied by
    // the kernel from the file's cached pages.
    const PhotoRewrite::Original original = PhotoRewrite::open(path);
    const QByteArray &file = original.bytes;
    const auto container = EmbeddedXMP::container(file);
    if (!container)
        refuse(path);
    switch (*container) {
    case EmbeddedXMP::Container::Jpeg:
        writeJpeg(path, original, edit, backupRoot);
        return;
    case EmbeddedXMP::Container::Tiff:
        writeTiff(path, file, edit, backupRoot);
        return;
    case EmbeddedXMP::Container::Heif:
        writeHeif(path, file, edit, backupRoot);
        return;
    }
    refuse(path);
}

void setCaptureDate(const Photo &photo, const QDateTime &date, const std::optional<QString> &backupRoot)
{
    const auto edit = [&date](const QString &text) { return patchCaptureDate(text, date); };
    // A Photoshop document's capture date is descriptive only in name: it is refused when
    // signed whatever the captioning setting allows.
    if (PSD::extensions().contains(QFileInfo(photo.url()).suffix().toLower())) {
        IPTC::rewriteEmbedded(photo.url(), backupRoot, false, edit);
        return;
    }
    if (!keepsExifInside(photo.url())) {
        patchSidecar(photo, backupRoot, edit);
        return;
    }
    // EXIF keeps hundredths apart from the second, so the time is rounded to the nearest
    // hundredth first: 0.996 s past a second is the next second with "00".
    const qint64 hundredths = std::llround(double(date.toMSecsSinceEpoch()) / 10.0);
    // Rounds down, not towards zero, so that dates before 1970 work: 150 ms before the epoch is
    // -15 hundredths, which gives second -1 and fraction -15 + 100 = 85. Cutting towards zero
    // would give second 0 and a negative fraction.
    const qint64 whole = qint64(std::floor(double(hundredths) / 100.0));
    const QByteArray second = ascii(QDateTime::fromSecsSinceEpoch(whole).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
    // Padded to two digits because the text is read as decimals: 5 hundredths must be "05", since
    // "5" would mean half a second.
    const QByteArray fraction = ascii(QStringLiteral("%1").arg(hundredths - whole * 100, 2, 10, QLatin1Char('0')));
    // Held across both rewrites, so no other write lands between the EXIF and the packet.
    std::scoped_lock lock(XMP::fileLock());
    // Takes the file lock a second time on this thread, so that lock has to stay one its holder
    // can lock again. EXIF goes first: if it is refused, the exception leaves the packet as it
    // was. If the EXIF already holds the date, this returns without writing and the packet is
    // still brought into step.
    rewriteMetadata(
        photo.url(),
        [&](const TiffStructure &) {
            return ExifValues{{},
                              {{dateTimeOriginalTag, TiffStructure::Ascii, second},
                               {dateTimeDigitizedTag, TiffStructure::Ascii, second},
                               {subSecTimeOriginalTag, TiffStructure::Ascii, fraction},
                               {subSecTimeDigitizedTag, TiffStructure::Ascii, fraction}}};
        },
        backupRoot);
    // Readers that take the file's own XMP first would still show the old time.
    if (holdsEmbeddedCaptureDate(photo.url()))
        IPTC::rewriteEmbedded(photo.url(), backupRoot, false,
                              [&date](const QString &text) { return patchHeldCaptureDates(text, date); });
}

void setResolution(const Photo &photo, double ppi, const std::optional<QString> &backupRoot)
{
    if (PSD::extensions().contains(QFileInfo(photo.url()).suffix().toLower()))
        throw XMP::WriteError::wouldBreakFile(photo.url());
    // Keeps four decimal places: 72.5 becomes 725000.
    const qint64 tenThousandths = std::llround(ppi * 10000);
    if (!keepsExifInside(photo.url())) {
        // Left unreduced, as the text has no size limit to meet: 72 is stored as 720000/10000.
        const QString rational = QStringLiteral("%1/10000").arg(tenThousandths);
        const auto tiff = [](const char *name) {
            return XMP::Field{QStringLiteral("tiff"), QString::fromLatin1(name), XmpNamespace::tiff};
        };
        patchSidecar(photo, backupRoot, [&](const QString &text) {
            const QString resolution = XMP::set(tiff("YResolution"), rational, XMP::set(tiff("XResolution"), rational, text));
            return XMP::set(tiff("ResolutionUnit"), QStringLiteral("2"), resolution);
        });
        return;
    }
    // Reducing the fraction lets larger values fit the 32-bit numerator: 725000 has the divisor
    // 5000 and becomes 145/2, and 720000 becomes 72/1. With 10000 as one argument the divisor
    // can't be 0.
    const qint64 divisor = std::gcd(tenThousandths, qint64(10000));
    // Both bounds guard the quint32 casts below, where a negative or larger number would wrap into
    // another resolution.
    if (tenThousandths <= 0 || tenThousandths / divisor > qint64(0xFFFFFFFF))
        throw XMP::WriteError::wouldBreakFile(photo.url());
    rewriteMetadata(
        photo.url(),
        [&](const TiffStructure &tiff) {
            // Encoded inside the edit because the byte order is known only once the structure is
            // open. A rational is its numerator followed by its denominator, 8 bytes in all.
            const QByteArray rational = tiff.encode32(quint32(tenThousandths / divisor)) + tiff.encode32(quint32(10000 / divisor));
            return ExifValues{{{xResolutionTag, TiffStructure::Rational, rational},
                               {yResolutionTag, TiffStructure::Rational, rational},
                               {resolutionUnitTag, TiffStructure::Short, tiff.encode16(inches)}},
                              {}};
        },
        backupRoot);
}

} // namespace Tools
