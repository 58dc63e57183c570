/*
 * Decides whether a RAW file's sensor data is worth rendering in place of its preview, and makes
 * such a rendering look like the preview. Questions about edits and crop read the embedded XMP
 * packet afresh on each call; sizes come from the image properties. The render functions don't ask
 * worthRendering() themselves, so that is left to the caller. renderMatched() and
 * renderCameraLook() both build on render() and compare its result with the preview in one shared
 * colour space, because values from different spaces would teach a false look.
 */
#include "KorveloCore/Previews/RawRender.h"

#include "KorveloCore/Imaging/CameraLook.h"
#include "KorveloCore/Imaging/ColorProfiles.h"
#include "KorveloCore/Imaging/EditMatch.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QFileInfo>

#include <cmath>

namespace RawRender {

namespace {

// The camera look is learnt on a small rendering: its colours, not its detail, matter.
constexpr int lookSide = 1200;
// Preview and rendering further apart in shape than this show different crops.
constexpr double mostAspectGap = 0.02;
// A geometry term this small is rounding, not an edit.
constexpr double geometryTolerance = 0.01;

QString extensionOf(const QString &file)
{
    return QFileInfo(file).suffix().toLower();
}

// The develop settings: the XMP packet the file carries.
std::optional<QString> crs(const QString &file)
{
    return ImageSource(file).embeddedXMP();
}

std::optional<QString> text(const QString &packet, const char *name)
{
    return XMP::value(XMP::Field{QStringLiteral("crs"), QString::fromLatin1(name), XmpNamespace::cameraRaw}, packet);
}

// A number as Camera Raw writes it ("+0.35"); none when it doesn't read or isn't finite.
std::optional<double> number(const QString &packet, const char *name)
{
    const std::optional<QString> value = text(packet, name);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const double read = QString(*value).remove(u'+').trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return std::nullopt;
    return read;
}

bool isTrue(const std::optional<QString> &value)
{
    return value && value->toLower() == QStringLiteral("true");
}

// Gives the crop's size but not its position: edges at 0.1 and 0.9 across, 0 and 0.5 down, give
// 0.8 by 0.5. All four edges must read and be in order, so neither side comes out negative.
std::optional<QSizeF> cropIn(const QString &packet)
{
    if (!isTrue(text(packet, "HasCrop")))
        return std::nullopt;
    const std::optional<double> left = number(packet, "CropLeft");
    const std::optional<double> right = number(packet, "CropRight");
    const std::optional<double> top = number(packet, "CropTop");
    const std::optional<double> bottom = number(packet, "CropBottom");
    if (!left || !right || !top || !bottom || !(*left < *right) || !(*top < *bottom))
        return std::nullopt;
    return QSizeF(*right - *left, *bottom - *top);
}

std::optional<QSize> pixelSize(const QString &file)
{
    ImageSource source(file);
    const auto &properties = source.properties();
    if (!properties)
        return std::nullopt;
    bool wide = false, high = false;
    const qint64 width = properties->top.value(QStringLiteral("PixelWidth")).toLongLong(&wide);
    const qint64 height = properties->top.value(QStringLiteral("PixelHeight")).toLongLong(&high);
    if (!wide || !high || width <= 0 || height <= 0)
        return std::nullopt;
    return QSize(int(width), int(height));
}

// An invalid space becomes Display P3. A space already settled here passes unchanged, so render()
// may safely apply this again.
QColorSpace working(const QColorSpace &space)
{
    return space.isValid() ? space : QColorSpace(QColorSpace::DisplayP3);
}

// The rendering shows the file's own orientation; this turns it to the one asked for.
Orientation change(const QString &file, int display)
{
    const Orientation own = Orientation::fromExif(OrientationFiles::ofFile(file));
    const Orientation wanted = Orientation::fromExif(display);
    // Undoes `own` first, then applies `wanted`. A mirrored orientation is its own inverse, so its
    // turns keep their sign; a plain one is turned back. With own at one quarter turn and wanted
    // at none, both unmirrored, s is -1, t is 3 and the result is three quarter turns.
    const int s = own.isMirrored() ? own.turns() : -own.turns();
    int t = ((s % 4) + 4) % 4;
    // A mirror reverses the sense of the turns made before it. Two mirrors cancel, hence the
    // inequality in the result.
    if (wanted.isMirrored())
        t = -t;
    return Orientation(((wanted.turns() + t) % 4 + 4) % 4, own.isMirrored() != wanted.isMirrored());
}

std::optional<EditMatch::Bitmap> inSpace(const QImage &image, const QColorSpace &space, std::optional<QSize> size = {})
{
    const std::optional<QImage> converted = ColorProfiles::converted(image, space);
    return converted ? EditMatch::Bitmap::drawn(*converted, size) : std::nullopt;
}

} // namespace

bool hasDevelopEdits(const QString &file)
{
    if (extensionOf(file) != QStringLiteral("dng"))
        return false;
    const std::optional<QString> packet = crs(file);
    if (!packet)
        return false;
    if (isTrue(text(*packet, "HasSettings")))
        return true;
    // Without the flag, the presence of one of these settings is enough, whatever its value: an
    // Exposure2012 of 0.00 still counts.
    for (const char *name : {"Exposure2012", "Contrast2012", "Highlights2012", "Shadows2012", "Temperature", "ProcessVersion"})
        if (text(*packet, name))
            return true;
    return false;
}

std::optional<QSizeF> editCrop(const QString &file)
{
    const std::optional<QString> packet = crs(file);
    return packet ? cropIn(*packet) : std::nullopt;
}

bool editsMoveGeometry(const QString &file)
{
    const std::optional<QString> packet = crs(file);
    if (!packet)
        return false;
    const auto beyond = [&](const char *name, double from) {
        const std::optional<double> value = number(*packet, name);
        return value && std::abs(*value - from) > geometryTolerance;
    };
    // An angle counts only along with a usable crop; on its own it is ignored.
    if (cropIn(*packet) && beyond("CropAngle", 0))
        return true;
    if (const std::optional<double> upright = number(*packet, "PerspectiveUpright"); upright && *upright != 0)
        return true;
    for (const char *name : {"PerspectiveVertical", "PerspectiveHorizontal", "PerspectiveRotate", "PerspectiveAspect",
                             "PerspectiveX", "PerspectiveY"})
        if (beyond(name, 0))
            return true;
    // Scale rests at 100, not 0: 100.005 passes as rounding, while 101 moves the geometry.
    return beyond("PerspectiveScale", 100);
}

std::optional<QSize> editedSize(const QString &file)
{
    const std::optional<QSize> size = pixelSize(file);
    if (!size)
        return std::nullopt;
    const std::optional<QSizeF> crop = editCrop(file);
    if (!crop)
        return size;
    // A 6000 by 4000 picture with a crop of 0.8 by 0.5 gives 4800 by 2000.
    return QSize(int(std::round(size->width() * crop->width())), int(std::round(size->height() * crop->height())));
}

std::optional<int> sensorLongEdge(const QString &file)
{
    const std::optional<QSize> size = pixelSize(file);
    return size ? std::optional<int>(std::max(size->width(), size->height())) : std::nullopt;
}

bool worthRendering(const QString &file, const QImage &preview)
{
    if (!FileKinds::rawExtensions().contains(extensionOf(file)))
        return false;
    const std::optional<int> longEdge = sensorLongEdge(file);
    if (!longEdge)
        return false;
    // Under 90 % of the sensor's long edge, the preview visibly lacks detail.
    const qint64 previewEdge = std::max(preview.width(), preview.height());
    // Whole-number form of the 90 % test: for a long edge of 6000, a preview of 5400 is enough
    // (54000 against 54000) and one of 5399 isn't. A null preview measures 0 and falls short.
    if (!(previewEdge * 10 < qint64(*longEdge) * 9))
        return false;
    // Edits that move the geometry rule a file out, because the match is told a crop's width and
    // height but no angle or perspective.
    return !hasDevelopEdits(file) || !editsMoveGeometry(file);
}

QImage render(const QString &file, std::optional<int> display, const QColorSpace &space, std::optional<int> maxPixel,
              const std::vector<float> *look)
{
    const QImage rendered = ImageDecoders::rawRendering(file, maxPixel.value_or(0));
    if (rendered.isNull())
        return {};
    // Conversion has to come before `look`: renderCameraLook() learns the cube on colours already
    // in the working space, and it would map others wrongly.
    std::optional<QImage> picture = ColorProfiles::converted(rendered, working(space));
    if (!picture)
        return {};
    if (look)
        picture = CameraLook::applied(*picture, *look);
    return display ? change(file, *display).apply(*picture) : *picture;
}

// Every way out records a "total" lap, so a new early return needs one as well.
QImage renderMatched(const QString &file, const QImage &preview, std::optional<int> display, const QColorSpace &space)
{
    const QColorSpace target = working(space);
    EditMatch::Clock clock(qEnvironmentVariableIsSet("KV_EDITMATCH_TIMES"));
    const QImage full = render(file, display, target);
    if (full.isNull()) {
        clock.lap(QStringLiteral("total"));
        return {};
    }
    clock.lap(QStringLiteral("develop"));
    const std::optional<EditMatch::Bitmap> reference = inSpace(preview, target);
    std::optional<QSizeF> crop = editCrop(file);
    // The crop is given for the unturned sensor picture; the rendering is turned.
    if (crop && Orientation::fromExif(display.value_or(OrientationFiles::ofFile(file))).swapsSides())
        crop = crop->transposed();
    const std::optional<EditMatch::Bitmap> plain = EditMatch::Bitmap::drawn(full);
    if (!reference || !plain) {
        clock.lap(QStringLiteral("total"));
        return {};
    }
    clock.lap(QStringLiteral("copy"));
    const std::optional<EditMatch::Result> matched = EditMatch::match(*plain, *reference, crop, &clock);
    if (!matched) {
        clock.lap(QStringLiteral("total"));
        return {};
    }
    const QImage image = matched->image.image(target);
    clock.lap(QStringLiteral("image"));
    clock.lap(QStringLiteral("total"));
    return image;
}

// Decodes the file twice: once limited to `lookSide` to fit the cube against the preview, then at
// full size to apply it.
QImage renderCameraLook(const QString &file, const QImage &preview, std::optional<int> display, const QColorSpace &space)
{
    const QColorSpace target = working(space);
    const QImage small = render(file, display, target, lookSide);
    if (small.isNull() || preview.isNull())
        return {};
    const double smallRatio = double(small.width()) / small.height();
    const double previewRatio = double(preview.width()) / preview.height();
    // A 1200 by 800 rendering has the ratio 1.5. A 1616 by 1080 preview differs by about 0.0025
    // and passes; a 1600 by 1200 one differs by 0.125 and is refused.
    if (!(std::abs(smallRatio - previewRatio) / previewRatio < mostAspectGap))
        return {};
    const std::optional<EditMatch::Bitmap> plain = EditMatch::Bitmap::drawn(small);
    // Drawn at the rendering's size, so that the fit compares like-sized pictures.
    const std::optional<EditMatch::Bitmap> goal = inSpace(preview, target, small.size());
    if (!plain || !goal)
        return {};
    const std::vector<float> cube = CameraLook::fit(*plain, *goal);
    return render(file, display, target, std::nullopt, &cube);
}

} // namespace RawRender
