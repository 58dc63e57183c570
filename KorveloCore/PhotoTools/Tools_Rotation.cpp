#include "KorveloCore/PhotoTools/Tools_Rotation.h"

#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Imaging/JpegTransform.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "KorveloCore/Metadata/Embedded/OrientationPatch.h"
#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"

#include <QFileInfo>

#include <mutex>

namespace Tools {

namespace {

const QString rotationTemporaryPrefix = QStringLiteral(".kv-rot-");
constexpr int uprightOrientation = 1;
constexpr quint8 adobeMarker = 0xEE; // APP14
constexpr quint8 lastApplicationMarker = 0xEF; // APP15
constexpr quint8 commentMarker = 0xFE;

ExportSettings uprightSettings()
{
    ExportSettings settings;
    settings.quality = 1.0;
    settings.applyCrop = false;
    settings.colorSpace = ExportSettings::ColorSpace::Original;
    return settings;
}

bool isMetadataSegment(quint8 marker)
{
    return (marker >= JpegSegments::APP0 && marker <= lastApplicationMarker) || marker == commentMarker;
}

// Whether an original's segment goes into its turned picture. The JFIF and Adobe headers
// are the transform's own, written afresh where the original had them; the MPF index
// points at pictures after the end of the image, which a turned picture no longer has.
bool carriedIntoTurnedPicture(QByteArrayView original, const JpegSegments::Segment &segment)
{
    if (!isMetadataSegment(segment.marker))
        return false;
    for (const QByteArrayView header : {QByteArrayView("JFIF\0", 5), QByteArrayView("Adobe"), QByteArrayView("MPF\0", 4)})
        if (JpegSegments::hasSignature(original, segment, header))
            return false;
    return true;
}

// The turned picture with the original's metadata segments in their order, after the
// transform's own headers (where the export writer puts them too), and its orientation
// reset to upright in EXIF and XMP alike; none when that can't be done safely.
std::optional<QByteArray> withOriginalMetadata(const QByteArray &original, const QByteArray &turned)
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
    QByteArray carried;
    for (const JpegSegments::Segment &segment : source.segments)
        if (carriedIntoTurnedPicture(original, segment))
            carried += QByteArrayView(original).sliced(segment.offset, segment.size);
    QByteArray whole = turned;
    whole.insert(afterHeaders, carried);
    const std::optional<ByteEdits> uprightTags = OrientationPatch::patchJPEGInPlace(whole, uprightOrientation);
    if (!uprightTags)
        return std::nullopt;
    return uprightTags->applied(whole);
}

// The picture turned without loss where its size allows, else re-encoded from a render
// at the highest quality.
QByteArray uprightJpeg(const Photo &photo, const QByteArray &original, qint64 orientation)
{
    if (const std::optional<QByteArray> turned = JpegTransform::upright(original, int(orientation)))
        if (std::optional<QByteArray> kept = withOriginalMetadata(original, *turned))
            return *kept;
    const ExportSettings settings = uprightSettings();
    const QImage upright = Exporter::render(photo, settings, std::nullopt, FramePlacement::centre());
    return Exporter::encode(upright, photo, settings, IPTC::read(photo));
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
    const QByteArray encoded = uprightJpeg(photo, original, orientation);
    PhotoRewrite rewrite(photo.url(), rotationTemporaryPrefix);
    rewrite.write(encoded);
    rewrite.finish();
    rewrite.commit();
    return true;
}

} // namespace Tools
