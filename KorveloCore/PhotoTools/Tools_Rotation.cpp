#include "KorveloCore/PhotoTools/Tools_Rotation.h"

#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Imaging/JpegTransform.h"
#include "KorveloCore/Metadata/Embedded/JpegXMP.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "KorveloCore/Metadata/Embedded/OrientationPatch.h"
#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/Metadata/Embedded/TurnedExif.h"
#include "KorveloCore/Metadata/Embedded/TurnedXmp.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"

#include <QFileInfo>

#include <mutex>

namespace Tools {

namespace {

const QString rotationTemporaryPrefix = QStringLiteral(".kv-rot-");
constexpr int uprightOrientation = 1;
constexpr quint8 spiffMarker = 0xE8; // APP8
constexpr quint8 adobeMarker = 0xEE; // APP14
constexpr quint8 lastApplicationMarker = 0xEF; // APP15
constexpr quint8 commentMarker = 0xFE;

bool isMetadataSegment(quint8 marker)
{
    return (marker >= JpegSegments::APP0 && marker <= lastApplicationMarker) || marker == commentMarker;
}

const QByteArrayView jfifSignature("JFIF\0", 5);

// Whether an original's segment goes into its turned picture. The SPIFF and Adobe headers
// describe how the picture is coded (SPIFF its size too, and only where it opens the
// file), which the turned picture's coding says on its own; the JFIF header's density is
// the photo's, and goes in place of the transform's.
bool carriedIntoTurnedPicture(QByteArrayView original, const JpegSegments::Segment &segment)
{
    if (!isMetadataSegment(segment.marker))
        return false;
    const struct
    {
        quint8 marker;
        QByteArrayView signature;
    } headers[] = {{spiffMarker, QByteArrayView("SPIFF\0", 6)}, {adobeMarker, QByteArrayView("Adobe")}};
    for (const auto &header : headers)
        if (segment.marker == header.marker && JpegSegments::hasSignature(original, segment, header.signature))
            return false;
    return true;
}

// Where the turned picture's coding begins: after the JFIF header the transform wrote.
qint64 codingStart(QByteArrayView turned, const JpegSegments::Walk &walk)
{
    const JpegSegments::Segment &first = walk.segments.first();
    return first.marker == JpegSegments::APP0 && JpegSegments::hasSignature(turned, first, jfifSignature) ? first.end() : 2;
}

// The original's segment as the turned picture carries it: its EXIF turned with the
// picture (the pixel dimensions, the thumbnail), every other segment as it was.
QByteArray carriedSegment(QByteArrayView original, const JpegSegments::Segment &segment,
                          const std::optional<JpegSegments::Segment> &exif, int orientation)
{
    const QByteArrayView bytes = original.sliced(segment.offset, segment.size);
    if (!exif || segment.offset != exif->offset)
        return bytes.toByteArray();
    const QByteArray turned = TurnedExif::turned(OrientationPatch::exifBody(original, segment), orientation);
    return OrientationPatch::exifSegmentWith(turned).value_or(bytes.toByteArray());
}

// The file with its XMP packet turned with the picture; none when the packet can't be
// written back.
std::optional<QByteArray> withTurnedXmp(const QByteArray &jpeg, int orientation)
{
    const std::optional<QByteArray> packet = JpegXMP::packet(jpeg);
    const QString stored = packet ? QString::fromUtf8(*packet) : QString();
    const QString turned = TurnedXmp::turned(stored, orientation);
    if (turned == stored)
        return jpeg;
    const std::optional<PacketEdit> edit = JpegXMP::withPacket(jpeg, turned);
    return edit ? std::optional(edit->edits.applied(jpeg)) : std::nullopt;
}

// The original's metadata segments in their order and place before the turned picture's
// coding (its tables, frame and scans, with an Adobe header where its colours need one),
// what the turn made stale in them (EXIF and XMP) turned too and its orientation reset to
// upright in EXIF and XMP alike; none when that can't be done safely.
std::optional<QByteArray> withOriginalMetadata(QByteArrayView original, const QByteArray &turned, int orientation)
{
    const JpegSegments::Walk source = JpegSegments::walk(original);
    const JpegSegments::Walk target = JpegSegments::walk(turned);
    if (source.stop != JpegSegments::Stop::Scan || target.stop != JpegSegments::Stop::Scan || target.segments.isEmpty())
        return std::nullopt;
    const std::optional<JpegSegments::Segment> exif = OrientationPatch::exifSegmentOf(original, source);
    QByteArray whole = original.first(2).toByteArray();
    for (const JpegSegments::Segment &segment : source.segments)
        if (carriedIntoTurnedPicture(original, segment))
            whole += carriedSegment(original, segment, exif, orientation);
    whole += QByteArrayView(turned).sliced(codingStart(turned, target));
    const std::optional<QByteArray> withXmp = withTurnedXmp(whole, orientation);
    const std::optional<ByteEdits> uprightTags =
        withXmp ? OrientationPatch::patchJPEGInPlace(*withXmp, uprightOrientation) : std::nullopt;
    if (!uprightTags)
        return std::nullopt;
    return uprightTags->applied(*withXmp);
}

// One picture turned without loss where its size allows, else decoded and encoded again
// at the highest quality, keeping what it carries.
std::optional<QByteArray> uprightPicture(QByteArrayView jpeg, int orientation)
{
    const std::optional<QByteArray> turned = JpegTransform::turnedUpright(jpeg, orientation);
    return turned ? withOriginalMetadata(jpeg, *turned, orientation) : std::nullopt;
}

// The photo turned upright, and with it the further pictures it stores after its own (a
// camera's previews, a gain map), which lie as it lay; whatever else follows it travels.
QByteArray uprightJpeg(const QString &path, const QByteArray &original, int orientation)
{
    const auto turnPicture = [orientation](QByteArrayView picture) { return uprightPicture(picture, orientation); };
    if (const std::optional<QByteArray> primary = uprightPicture(original, orientation))
        if (std::optional<QByteArray> whole = withTrailer(original, *primary, turnPicture))
            return *whole;
    throw Exporter::Failure::unreadable(path);
}

} // namespace

bool rotatesPixels(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
}

bool applyRotation(const Photo &photo, const QString &backupRoot)
{
    std::lock_guard lock(XMP::fileLock());
    const qint64 orientation = OrientationFiles::ofFile(photo.url());
    if (orientation == uprightOrientation)
        return false;
    PhotoRewrite::ensureWritable(photo.url());
    const QByteArray original = PhotoRewrite::readAll(photo.url());
    XMP::backupOnce(photo.url(), original, backupRoot);
    const QByteArray encoded = uprightJpeg(photo.url(), original, int(orientation));
    PhotoRewrite rewrite(photo.url(), rotationTemporaryPrefix);
    rewrite.write(encoded);
    rewrite.finish();
    rewrite.commit();
    return true;
}

} // namespace Tools
