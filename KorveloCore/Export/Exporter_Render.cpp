#include "KorveloCore/Export/Exporter.h"

#include "KorveloCore/Export/ExportExif.h"
#include "KorveloCore/Export/Resampling.h"
#include "KorveloCore/Imaging/ColorProfiles.h"
#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Imaging/PhotoSignature.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Previews/Preview.h"
#include "KorveloCore/Support/PixelBudget.h"

#include <QColorSpace>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace {

// Below this a straightening angle turns no pixel by a visible amount.
constexpr double straightEnough = 0.001;

QString sourceOf(const Photo &photo, const ExportSettings &settings)
{
    if (settings.preferJPEGOfPair && photo.companionJPEG())
        return *photo.companionJPEG();
    return photo.url();
}

// The decoders hand over pixels untagged; the source's own profile says what they mean,
// so "Keep the photo's own" keeps it and the conversions start from the right colours.
QImage tagged(QImage picture, const QString &source)
{
    if (!picture.colorSpace().isValid()) {
        const QByteArray icc = ExportExif::iccProfile(source);
        const QColorSpace own = icc.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(icc);
        picture.setColorSpace(own.isValid() ? own : QColorSpace(QColorSpace::SRgb));
    }
    return picture;
}

// The RAW data rendered and turned to the photo's orientation (or the file's own); null
// when LibRaw can't render it, and the embedded picture serves instead.
QImage rawRendering(const Photo &photo, Orientation orientation)
{
    const QImage stored = ImageDecoders::rawRendered(photo.url());
    return stored.isNull() ? QImage() : orientation.apply(stored);
}

bool rendersRaw(const Photo &photo, const ExportSettings &settings, const QString &source)
{
    return source == photo.url() && photo.isRAW() && settings.rawSource == ExportSettings::RawSource::Render;
}

// The source's picture, decoded with its long side at most `maxPixel` (0: full size).
QImage sourcePicture(const Photo &photo, const ExportSettings &settings, const QString &source, Orientation orientation,
                     int maxPixel)
{
    QImage picture = rendersRaw(photo, settings, source) ? rawRendering(photo, orientation) : QImage();
    if (picture.isNull() && maxPixel > 0)
        picture = Preview::ownImage(source, maxPixel, photo.orientation());
    if (picture.isNull())
        picture = Preview::load(source, std::nullopt, photo.orientation(), false);
    if (picture.isNull())
        throw Exporter::Failure::unreadable(source);
    return tagged(std::move(picture).convertToFormat(QImage::Format_RGB32), source);
}

// The smallest whole-pixel rectangle holding `rect`, kept inside the picture.
QRect widened(const QRectF &rect, const QSize &picture)
{
    const QRect whole(QPoint(int(std::floor(rect.left())), int(std::floor(rect.top()))),
                      QPoint(int(std::ceil(rect.right())) - 1, int(std::ceil(rect.bottom())) - 1));
    return whole.intersected(QRect(QPoint(0, 0), picture));
}

QImage cropped(const QImage &picture, const QRectF &rect)
{
    const QRect whole = widened(rect, picture.size());
    return whole.isEmpty() || whole == picture.rect() ? picture : picture.copy(whole);
}

QImage ownCrop(const QImage &picture, const Crop &crop, Orientation orientation)
{
    const QSizeF size = picture.size();
    const Crop::Shown shown = crop.shown(orientation, size);
    const QImage turned = std::fabs(shown.angle) > straightEnough ? Resampling::rotated(picture, shown.angle) : picture;
    const QRectF rect(shown.rect.x() * size.width(), shown.rect.y() * size.height(), shown.rect.width() * size.width(),
                      shown.rect.height() * size.height());
    // Corners turned in from outside the picture are black in the opaque output.
    return cropped(turned, rect).convertToFormat(QImage::Format_RGB32);
}

// The output's size by the sizing rule for a picture of `size`, refused before any
// allocation when no picture of that size could be held.
QSize targetSize(const QSizeF &size, const ExportSettings &settings, const Photo &photo)
{
    const bool social = settings.scaling == ExportSettings::Scaling::Social && settings.social;
    const double factor = settings.scale(size);
    // The exact social size unless the rule keeps a smaller photo at its own size.
    const QSizeF wanted = social && (factor < 1 || !settings.dontEnlarge)
        ? QSizeF(double(settings.social->width), double(settings.social->height))
        : std::fabs(factor - 1) > 0.0001 ? settings.outputSize(size)
                                        : size;
    const double width = std::max(wanted.width(), 1.0);
    const double height = std::max(wanted.height(), 1.0);
    // The largest picture any camera makes; a full-size export of a 100-megapixel photo
    // stays well inside it.
    if (width * height > double(PixelBudget::mostPixels))
        throw Exporter::Failure::unwritable(photo.url());
    return {int(width), int(height)};
}

// A JPEG decodes straight at an eighth, a quarter or half of its size.
constexpr int jpegReductions[] = {8, 4, 2};

// How a JPEG source is decoded smaller than its full size when the output needs fewer
// pixels: the long side to decode at, and the output's size, reckoned on the full size as
// the sizing rule means it.
struct Reduction
{
    int maxPixel = 0;
    QSize target;
};

// The largest reduction that still leaves the part of the picture the output shows at
// least as large as the output, so the final resampling only ever shrinks. None for other
// files, a straightened crop, or an output too near the photo's own size.
std::optional<Reduction> reductionFor(const Photo &photo, const ExportSettings &settings, const QString &source,
                                      Orientation orientation, const FramePlacement &placement)
{
    if (rendersRaw(photo, settings, source)
        || !PhotoSignature::fits(QFileInfo(source).suffix().toLower(), PhotoSignature::Kind::Jpeg))
        return std::nullopt;
    const std::optional<QSize> stored = ImageDecoders::size(source);
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const QSizeF full = orientation.swapsSides() ? QSizeF(stored->transposed()) : QSizeF(*stored);
    QSizeF shown = full;
    if (settings.applyCrop && photo.crop()) {
        const Crop::Shown crop = photo.crop()->shown(orientation, full);
        if (std::fabs(crop.angle) > straightEnough)
            return std::nullopt;
        shown = QSizeF(crop.rect.width() * full.width(), crop.rect.height() * full.height());
    }
    if (settings.scaling == ExportSettings::Scaling::Social && settings.social)
        shown = settings.social->frame(shown, placement).size();
    if (shown.isEmpty())
        return std::nullopt;
    const QSize target = targetSize(shown, settings, photo);
    const double factor = std::max(double(target.width()) / shown.width(), double(target.height()) / shown.height());
    const int longSide = std::max(stored->width(), stored->height());
    const double needed = std::ceil(factor * longSide);
    for (const int reduction : jpegReductions) {
        const int reduced = (longSide + reduction - 1) / reduction;
        if (reduced >= needed)
            return Reduction{reduced, target};
    }
    return std::nullopt;
}

QImage sharpened(const QImage &picture, const ExportSettings::Sharpening &sharpening)
{
    using Media = ExportSettings::Sharpening::Media;
    using Amount = ExportSettings::Sharpening::Amount;
    const double longSide = std::max(picture.width(), picture.height());
    const double base = sharpening.media == Media::Screen ? 0.6 : sharpening.media == Media::Matte ? 1.3 : 1.0;
    const double amount = sharpening.amount == Amount::Low ? 0.3 : sharpening.amount == Amount::Standard ? 0.55 : 0.85;
    const double paper = sharpening.media == Media::Screen ? 1.0 : 1.3;
    return Resampling::unsharpMasked(picture, base * std::sqrt(std::max(longSide / 2500, 1.0)), amount * paper);
}

QColorSpace outputSpace(ExportSettings::ColorSpace space, const QImage &picture)
{
    switch (space) {
    case ExportSettings::ColorSpace::SRGB: return QColorSpace(QColorSpace::SRgb);
    case ExportSettings::ColorSpace::DisplayP3: return QColorSpace(QColorSpace::DisplayP3);
    case ExportSettings::ColorSpace::AdobeRGB: return QColorSpace(QColorSpace::AdobeRgb);
    case ExportSettings::ColorSpace::Original: break;
    }
    return picture.colorSpace().isValid() ? picture.colorSpace() : QColorSpace(QColorSpace::SRgb);
}

QImage inOutputSpace(const QImage &picture, ExportSettings::ColorSpace space, const QString &source)
{
    const QColorSpace target = outputSpace(space, picture);
    if (picture.colorSpace() == target)
        return picture;
    std::optional<QImage> converted = ColorProfiles::converted(picture, target);
    if (!converted)
        throw Exporter::Failure::unreadable(source);
    return converted->convertToFormat(QImage::Format_RGB32);
}

} // namespace

namespace Exporter {

QImage render(const Photo &photo, const ExportSettings &settings, const std::optional<QString> &watermarkText,
              const FramePlacement &placement)
{
    if (photo.isVideo())
        throw Failure::video(photo.url());
    const QString source = sourceOf(photo, settings);
    const Orientation orientation = Orientation::fromExif(photo.orientation().value_or(OrientationFiles::ofFile(source)));
    const std::optional<Reduction> reduction = reductionFor(photo, settings, source, orientation, placement);
    QImage picture = sourcePicture(photo, settings, source, orientation, reduction ? reduction->maxPixel : 0);

    if (settings.applyCrop && photo.crop())
        picture = ownCrop(picture, *photo.crop(), orientation);
    if (settings.scaling == ExportSettings::Scaling::Social && settings.social)
        picture = cropped(picture, settings.social->frame(picture.size(), placement));

    const QSize target = reduction ? reduction->target : targetSize(picture.size(), settings, photo);
    if (target != picture.size())
        picture = Resampling::lanczos(picture, target);
    if (settings.sharpening)
        picture = sharpened(picture, *settings.sharpening);
    picture = inOutputSpace(picture, settings.colorSpace, source);
    if (settings.watermark)
        picture = stamp(picture, *settings.watermark, watermarkText.value_or(settings.watermark->text));
    return picture;
}

} // namespace Exporter
