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
constexpr quint8 adobeMarker = 0xEE; // APP14
constexpr quint8 lastApplicationMarker = 0xEF; // APP15
constexpr quint8 commentMarker = 0xFE;

bool isMetadataSegment(quint8 marker)
{
    return (marker >= JpegSegments::APP0 && marker <= lastApplicationMarker) || marker == commentMarker;
}

// Whether an original's segment goes into its turned picture. The JFIF and Adobe headers
// are the transform's own, written afresh where the original had them.
bool carriedIntoTurnedPicture(QByteArrayView original, const JpegSegments::Segment &segment)
{
    if (!isMetadataSegment(segment.marker))
        return false;
    for (const QByteArrayView header : {QByteArrayView("JFIF\0", 5), QByteArrayView("Adobe")})
        if (JpegSegments::hasSignature(original, segment, header))
            return false;
    return true;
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

// The turned picture with the original's metadata segments in their order, after the
// transform's own headers (where the export writer puts them too), what the turn made
// stale in them (EXIF and XMP) turned too and its orientation reset to upright in EXIF and XMP alike,
// followed by whatever the original stored after its picture; none when that can't be
// done safely.
std::optional<QByteArray> withOriginalMetadata(const QByteArray &original, const QByteArray &turned, int orientation)
{
    const JpegSegments::Walk source = JpegSegments::walk(original);
    const JpegSegments::Walk target = JpegSegments::walk(turned);
    if (source.stop != JpegSegments::Stop::Scan || target.stop != JpegSegments::Stop::Scan)
        return std::nullopt;
    qint64 afterHeaders = 2;
    for (const JpegSegments::Segment &segment : target.segments) {
        if (segment.marker != JpegSegments::APP0 && segment.marker != adobeMarker)
            break;
        afterHeaders = segment.end();
    }
    const std::optional<JpegSegments::Segment> exif = OrientationPatch::exifSegmentOf(original, source);
    QByteArray carried;
    for (const JpegSegments::Segment &segment : source.segments)
        if (carriedIntoTurnedPicture(original, segment))
            carried += carriedSegment(original, segment, exif, orientation);
    QByteArray whole = turned;
    whole.insert(afterHeaders, carried);
    const std::optional<QByteArray> withXmp = withTurnedXmp(whole, orientation);
    const std::optional<ByteEdits> uprightTags =
        withXmp ? OrientationPatch::patchJPEGInPlace(*withXmp, uprightOrientation) : std::nullopt;
    if (!uprightTags)
        return std::nullopt;
    return withTrailer(original, uprightTags->applied(*withXmp));
}

// The picture turned without loss where its size allows, else decoded and encoded again
// at the highest quality; both keep what the original carries.
QByteArray uprightJpeg(const QString &path, const QByteArray &original, int orientation)
{
    if (const std::optional<QByteArray> turned = JpegTransform::turnedUpright(original, orientation))
        if (std::optional<QByteArray> kept = withOriginalMetadata(original, *turned, orientation))
            return *kept;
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
