#include "KorveloCore/Previews/Preview.h"

#include "KorveloCore/Photos/CR3Preview.h"
#include "KorveloCore/Previews/CameraJpeg.h"
#include "KorveloCore/Previews/ClipThumbnail.h"
#include "KorveloCore/FileFormats/JpegPreviews.h"
#include "KorveloCore/Imaging/JpegRegion.h"
#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Imaging/PhotoSignature.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Imaging/PropertyValue.h"
#include "KorveloCore/Media360/Video.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include <QFile>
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

// A picture stored upright in `stored` (an EXIF number) turned to show in `display`.
QImage turned(const QImage &picture, qint64 stored, int display)
{
    return Orientation::fromExif(stored).to(Orientation::fromExif(display)).apply(picture);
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
    // The photo readers below have nothing to find in a clip.
    if (Video::isVideo(path)) {
        const QImage picture = ClipThumbnail::picture(path, maxPixel);
        return picture.isNull() || !display ? picture : turned(picture, OrientationFiles::ofFile(path), *display);
    }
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

// The pixels of `fraction` in a picture of `size`, grown to whole pixels.
QRect pixelsOf(const QRectF &fraction, QSizeF size)
{
    return QRectF(fraction.x() * size.width(), fraction.y() * size.height(), fraction.width() * size.width(),
                  fraction.height() * size.height())
        .toAlignedRect();
}

QRectF fractionOf(const QRect &pixels, QSizeF size)
{
    return QRectF(pixels.x() / size.width(), pixels.y() / size.height(), pixels.width() / size.width(),
                  pixels.height() / size.height());
}

// The largest reduction of the DCT's own scaling that still leaves `shown` at least the
// pixels the screen gives it.
int reductionFor(QSize shown, QSize onScreen)
{
    if (onScreen.isEmpty())
        return 1;
    for (const int reduction : {8, 4, 2})
        if (shown.width() / reduction >= onScreen.width() && shown.height() / reduction >= onScreen.height())
            return reduction;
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
    // A camera JPEG at full size, the loupe's zoom, skips the metadata library's reading.
    if (!maxPixel && PhotoSignature::fits(extension(path), PhotoSignature::Kind::Jpeg)) {
        if (QImage picture = CameraJpeg::fullPicture(path, display); !picture.isNull())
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
    return turned(picture, fileOrientation, *display);
}

QImage ownImage(const QString &path, int maxPixel, std::optional<int> display)
{
    ImageSource source(path);
    const QImage picture = source.thumbnail(maxPixel, ImageSource::From::Image);
    if (picture.isNull() || !display)
        return picture;
    return turned(picture, orientationOf(path, source), *display);
}

std::optional<Region> region(const QString &path, const QRectF &fraction, std::optional<int> display, QSize onScreen)
{
    if (!PhotoSignature::fits(extension(path), PhotoSignature::Kind::Jpeg))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Mapped: the rows below the region are never read from the disk.
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    const QByteArrayView bytes(mapped, file.size());
    const std::optional<JpegPreviews::Head> head = JpegPreviews::read(bytes);
    if (!head || head->pixels.isEmpty())
        return std::nullopt;
    const Orientation turn = Orientation::fromExif(display.value_or(head->orientation));
    const QSizeF shownSize = turn.swapsSides() ? head->pixels.transposed() : head->pixels;
    const QRect shown = pixelsOf(fraction, shownSize).intersected(QRect(QPoint(), shownSize.toSize()));
    if (shown.isEmpty())
        return std::nullopt;
    const JpegRegion::Part stored
        = JpegRegion::decode(bytes, turn.storedRect(shown, head->pixels), reductionFor(shown.size(), onScreen));
    if (stored.picture.isNull())
        return std::nullopt;
    const QRect covered = turn.inverse().storedRect(stored.covered, shownSize.toSize());
    return Region{turn.apply(stored.picture), fractionOf(covered, shownSize)};
}

} // namespace Preview
