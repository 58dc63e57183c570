#include "KorveloCore/Previews/Preview.h"

#include "KorveloCore/Photos/CR3Preview.h"
#include "KorveloCore/Previews/CameraJpeg.h"
#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Imaging/PhotoSignature.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Imaging/PropertyValue.h"
#include "KorveloCore/Media360/Video.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include <QFileInfo>

#include <algorithm>

namespace Preview {

namespace {

// What "no limit" means to the thumbnail maker.
constexpr int unlimited = 100'000;

QString extension(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

int longSide(const QImage &image)
{
    return std::max(image.width(), image.height());
}

// A HEIF file's sheet picture from one reading of its boxes by the decoder, which turns it
// by the transform properties; the turn from there to `display` needs them read too.
QImage heifThumbnail(const QString &path, int maxPixel, std::optional<int> display)
{
    const auto shown = display ? OrientationFiles::ofHeifFile(path) : std::optional<qint64>(1);
    if (!shown)
        return {};
    const QImage picture = ImageDecoders::heifSheetPicture(path, maxPixel);
    if (picture.isNull())
        return {};
    return Orientation::fromExif(*shown).to(Orientation::fromExif(display.value_or(*shown))).apply(picture);
}

// The contact sheet's quick ways to a thumbnail, each reading little of the file; null
// when the general path should answer.
QImage sheetThumbnail(const QString &path, int maxPixel, std::optional<int> display)
{
    if (maxPixel <= CR3Preview::size) {
        if (QImage picture = CR3Preview::picture(path, maxPixel, display); !picture.isNull())
            return picture;
    }
    // By extension first: the JPEG reader checks the content in the bytes it reads anyway,
    // and on a cold file every further read is another wait for the disk.
    const QString ext = extension(path);
    if (PhotoSignature::fits(ext, PhotoSignature::Kind::Jpeg)) {
        if (QImage picture = CameraJpeg::thumbnail(path, maxPixel, display); !picture.isNull())
            return picture;
    }
    if (PhotoSignature::fits(ext, PhotoSignature::Kind::Heif)
        && PhotoSignature::fittingKind(path) == PhotoSignature::Kind::Heif)
        return heifThumbnail(path, maxPixel, display);
    return {};
}

// The orientation an open source's picture comes upright in. A HEIF decoder turns the
// picture by the file's transform properties, which its Exif orientation need not match.
qint64 orientationOf(const QString &path, ImageSource &source)
{
    if (const auto heif = OrientationFiles::ofHeifFile(path))
        return *heif;
    if (const auto &properties = source.properties())
        return PropertyValue::integer(properties->top, QStringLiteral("Orientation")).value_or(1);
    return 1;
}

} // namespace

QImage load(const QString &path, ImageSource &source, std::optional<int> maxPixel)
{
    const int size = maxPixel.value_or(unlimited);
    const QImage first = source.thumbnail(size, ImageSource::From::EmbeddedPreview);
    // A RAW file's full image is never decoded here: its preview is the picture.
    if (FileKinds::rawExtensions().contains(extension(path)))
        return first;
    const auto &properties = source.properties();
    if (!properties)
        return first;
    const auto width = PropertyValue::integer(properties->top, QStringLiteral("PixelWidth"));
    const auto height = PropertyValue::integer(properties->top, QStringLiteral("PixelHeight"));
    if (!width || !height)
        return first;
    qint64 wanted = std::max(*width, *height);
    if (maxPixel && *maxPixel < wanted)
        wanted = *maxPixel;
    if (!first.isNull() && longSide(first) >= wanted * 9 / 10)
        return first;
    const QImage second = source.thumbnail(size, ImageSource::From::Image);
    return second.isNull() ? first : second;
}

QImage load(const QString &path, std::optional<int> maxPixel)
{
    if (Video::isVideo(path))
        return Video::posterFrame(path, maxPixel);
    ImageSource source(path);
    return load(path, source, maxPixel);
}

QImage load(const QString &path, std::optional<int> maxPixel, std::optional<int> display, bool thumbnail)
{
    if (thumbnail && maxPixel) {
        if (QImage picture = sheetThumbnail(path, *maxPixel, display); !picture.isNull())
            return picture;
    }
    const bool psd = PSD::isPSD(path);
    if (!display) {
        if (!psd)
            return load(path, maxPixel);
        display = int(OrientationFiles::ofFile(path));
    }
    QImage picture;
    qint64 fileOrientation = 1;
    if (!psd && !Video::isVideo(path)) {
        ImageSource source(path);
        picture = load(path, source, maxPixel);
        fileOrientation = orientationOf(path, source);
    } else {
        // The merged picture of a Photoshop document is stored upright; a video's frame
        // comes upright by its track's own transform.
        picture = load(path, maxPixel);
        fileOrientation = psd ? 1 : OrientationFiles::ofFile(path);
    }
    if (picture.isNull())
        return {};
    const Orientation change = Orientation::fromExif(fileOrientation).to(Orientation::fromExif(*display));
    return change.apply(picture);
}

QImage ownImage(const QString &path, int maxPixel, std::optional<int> display)
{
    ImageSource source(path);
    const QImage picture = source.thumbnail(maxPixel, ImageSource::From::Image);
    if (picture.isNull() || !display)
        return picture;
    return Orientation::fromExif(orientationOf(path, source)).to(Orientation::fromExif(*display)).apply(picture);
}

} // namespace Preview
