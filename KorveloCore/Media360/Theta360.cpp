#include "KorveloCore/Media360/Theta360.h"

#include "KorveloCore/Media360/MP4Boxes.h"
#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/Video.h"

#include <glm/matrix.hpp>

namespace Theta360 {

namespace {

// The half-height of the picture over this is the fisheye lenses' focal length in pixels.
constexpr float halfHeightPerFocal = 1.6842426f;
// The size of the frame whose corners are looked at: enough to see the black beyond the
// circles, small enough to cost little.
const QSize grabSize(256, 128);
// At or above this sum of a corner's first three bytes it is not dark.
constexpr int brightCorner = 60;

struct Probe
{
    QString camera;
    QSize picture;
    bool darkCorners = false;
};

std::optional<Probe> probe(const QString &path)
{
    const std::unique_ptr<MediaFile> file = MediaFile::open(path);
    if (!file)
        return std::nullopt;
    QString make;
    QString model;
    // In file order: a later item overwrites an earlier one.
    for (const auto &[key, value] : file->metadata()) {
        if (Video::makeKeys().contains(key))
            make = value;
        else if (Video::modelKeys().contains(key))
            model = value;
    }
    // FFmpeg does not list the maker's note; the box alone marks a RICOH file.
    if (make.isEmpty() && hasMakersNote(path))
        make = QStringLiteral("RICOH");
    if (!make.toUpper().contains(QLatin1String("RICOH")) && !model.toUpper().contains(QLatin1String("THETA")))
        return std::nullopt;
    const QSize picture = file->videoTracks().isEmpty() ? QSize() : file->videoTracks().first().naturalSize;
    if (picture.isEmpty())
        return std::nullopt;
    const QImage grab = file->frame(0, 1.0, MediaFile::Seek::nearestKeyFrame, grabSize);
    return Probe{model.isEmpty() ? QStringLiteral("RICOH THETA") : model, picture, cornersDark(grab)};
}

PanoRig::Lens fisheye(glm::vec2 centre, float focal, const glm::mat3 &toLens)
{
    PanoRig::Lens lens;
    lens.model = PanoRig::Fisheye{};
    lens.fx = lens.fy = focal;
    lens.cx = centre.x;
    lens.cy = centre.y;
    lens.toLens = toLens;
    lens.source = 0;
    return lens;
}

} // namespace

bool hasMakersNote(const QString &path)
{
    return MP4Boxes::contains(path, {"moov", "udta", "RMKN"});
}

bool cornersDark(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    if (image.isNull() || image.depth() != 32 || w < 3 || h < 3)
        return false;
    for (const QPoint corner : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)}) {
        const uchar *pixel = image.constScanLine(corner.y()) + 4 * corner.x();
        if (pixel[0] + pixel[1] + pixel[2] >= brightCorner)
            return false;
    }
    return true;
}

std::optional<PanoRig> rig(const QString &path)
{
    const std::optional<Probe> found = probe(path);
    if (!found || found->picture.width() < 2 * found->picture.height() - 4)
        return std::nullopt;
    PanoRig rig;
    rig.camera = found->camera;
    rig.sources = {PanoRig::Source::file(path)};
    if (found->darkCorners) {
        const float x = float(found->picture.width()) * 0.5f;
        const float y = float(found->picture.height()) * 0.5f;
        const float focal = y / halfHeightPerFocal;
        rig.layout = PanoRig::Fisheyes{{fisheye({x * 0.5f, y}, focal, glm::transpose(PanoRig::rot(2, 90))),
                                        fisheye({x * 1.5f, y}, focal, glm::transpose(PanoRig::rot(2, -90)) * PanoRig::backwards())}};
    } else {
        rig.layout = PanoRig::Equirect{};
    }
    return rig;
}

} // namespace Theta360
