#include "KorveloCore/Media360/PanoRig.h"

#include "KorveloCore/Media360/GoPro360.h"
#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/Quaternion.h"
#include "KorveloCore/Support/RowBands.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstring>

namespace {

// The moment the view shows: past the first frames, which are often dark or shaken.
constexpr double viewTime = 1.0;
// Pictures are taken no larger than this: the view is a thumbnail, and the projection
// samples each output pixel once.
const QSize largestPicture(1536, 1536);
constexpr int narrowestView = 64;
// tan 60°: the view is 120 degrees across.
constexpr float halfWidthTangent = 1.7320504f;
// Beyond this angle off its axis a fisheye lens sees only its own housing.
constexpr float widestLensAngle = 100;

struct Picture
{
    QImage image; // 8-bit RGBA; null when the source has no picture at the time
    QSize natural;
};

// A picture's pixels as the per-pixel loop reads them: plain numbers, no calls.
struct Texels
{
    const uchar *bits = nullptr; // null when the source has no picture
    int width = 0;
    int height = 0;
    qsizetype stride = 0;
    float scale = 1; // image pixels per pixel of the natural size the rig's measures refer to

    static Texels of(const Picture &picture)
    {
        if (picture.image.isNull())
            return {};
        const QImage &image = picture.image;
        const float scale = picture.natural.width() > 0 ? float(image.width()) / float(picture.natural.width()) : 1.0f;
        return {image.constBits(), image.width(), image.height(), image.bytesPerLine(), scale};
    }

    void copy(glm::vec2 at, uchar *to) const
    {
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || at.x < 0 || at.y < 0)
            return;
        const int column = int(at.x);
        const int row = int(at.y);
        if (column >= width || row >= height)
            return;
        std::memcpy(to, bits + stride * row + 4 * column, 4);
    }
};

Picture pictureAt(const PanoRig::Source &source, double seconds)
{
    const std::unique_ptr<MediaFile> file = MediaFile::open(source.path);
    if (!file || file->videoTracks().isEmpty())
        return {};
    // A track the file lacks falls back to its first picture, as the whole file shows.
    const qsizetype wanted = source.track.value_or(0);
    const qsizetype track = wanted >= 0 && wanted < file->videoTracks().size() ? wanted : 0;
    const MediaFile::VideoTrack &facts = file->videoTracks().at(track);
    // A track that has ended by then has no picture there, rather than its last one.
    if (facts.duration > 0 && seconds >= facts.duration)
        return {QImage(), facts.naturalSize};
    return {file->frame(track, seconds, MediaFile::Seek::exact, largestPicture), facts.naturalSize};
}

// Viewing frame to rig frame: level and along the heading when the motion knows them.
glm::mat3 viewTurn(const PanoRig &rig)
{
    if (rig.motion) {
        if (const std::optional<PanoMotion::Pose> pose = rig.motion->at(rig.cameraTime(viewTime)))
            return glm::mat3_cast(glm::inverse(pose->orientation)) * PanoRig::rot(1, pose->heading * 180 / Quaternion::pi);
    }
    return rig.fixedTurn;
}

struct Sample
{
    qsizetype source = -1;
    glm::vec2 point;
};

class Projector
{
public:
    Projector(const PanoRig &rig, const QList<Texels> &pictures)
        : m_rig(rig)
        , m_pictures(pictures)
    {
    }

    // Where a rig-frame direction is seen: which picture, and where in it.
    Sample operator()(glm::vec3 w) const
    {
        if (const auto *fisheyes = std::get_if<PanoRig::Fisheyes>(&m_rig.layout))
            return nearestLens(fisheyes->lenses, w);
        if (const auto *cells = std::get_if<PanoRig::Cubemap>(&m_rig.layout)) {
            const GoPro360::Location at = GoPro360::locate(w, float(cells->face), float(cells->sideCell), float(cells->overlap));
            return has(at.track) ? Sample{at.track, at.point * m_pictures[at.track].scale} : Sample{};
        }
        if (!has(0))
            return {};
        const Texels &panorama = m_pictures[0];
        const float longitude = std::atan2(w.x, w.z);
        const float latitude = std::asin(std::clamp(w.y, -1.0f, 1.0f));
        return {0, glm::vec2((longitude / Quaternion::twoPi + 0.5f) * float(panorama.width), (latitude / 3.1415925f + 0.5f) * float(panorama.height))};
    }

private:
    bool has(qsizetype source) const { return source >= 0 && source < m_pictures.size() && m_pictures[source].bits; }

    // The lens whose axis is nearest the direction, on equal angles the first.
    Sample nearestLens(const QList<PanoRig::Lens> &lenses, glm::vec3 w) const
    {
        Sample best;
        float bestAngle = widestLensAngle;
        for (const PanoRig::Lens &lens : lenses) {
            if (!has(lens.source))
                continue;
            if (const std::optional<PanoRig::Projection> seen = PanoRig::project(lens, w); seen && seen->angle < bestAngle) {
                bestAngle = seen->angle;
                best = {lens.source, seen->point};
            }
        }
        return best;
    }

    const PanoRig &m_rig;
    const QList<Texels> &m_pictures;
};

} // namespace

std::optional<PanoRig::SingleTrack> PanoRig::singleTrack(const QString &path, int videoTrack, bool withAudio)
{
    const std::unique_ptr<MediaFile> file = MediaFile::open(path);
    if (!file || videoTrack < 0 || videoTrack >= file->videoTracks().size())
        return std::nullopt;
    return SingleTrack{path, videoTrack, withAudio && file->hasAudio()};
}

QImage PanoRig::thumbnail(const QStringList &files, int maxPixel)
{
    const std::optional<PanoRig> rig = PanoRig::rig(files);
    return rig ? rig->view(maxPixel) : QImage();
}

QImage PanoRig::view(int maxPixel) const
{
    const qsizetype used = std::min<qsizetype>(sources.size(), std::holds_alternative<Cubemap>(layout) ? 2 : 1);
    QList<QImage> pictures;
    QList<QSize> natural;
    for (qsizetype i = 0; i < used; ++i) {
        const Picture taken = pictureAt(sources[i], viewTime);
        pictures.append(taken.image);
        natural.append(taken.natural);
    }
    return viewOf(pictures, natural, maxPixel);
}

QImage PanoRig::viewOf(const QList<QImage> &images, const QList<QSize> &natural, int maxPixel) const
{
    if (std::all_of(images.cbegin(), images.cend(), [](const QImage &image) { return image.isNull(); }))
        return {};
    QList<Picture> pictures;
    QList<QSize> inHand;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QSize recorded = natural.value(i);
        pictures.append({images[i], recorded});
        inHand.append(images[i].isNull() ? recorded : images[i].size());
    }
    // The lenses' measures follow the pictures as taken, smaller than recorded.
    PanoRig taken = *this;
    taken.scaleTo(inHand, natural);

    const int width = std::max(maxPixel, narrowestView);
    const int height = 2 * width / 3;
    QImage view(width, height, QImage::Format_RGBX8888);
    view.fill(0);
    const glm::mat3 turn = viewTurn(taken);
    QList<Texels> texels;
    for (const Picture &picture : pictures)
        texels.append(Texels::of(picture));
    const Projector project(taken, texels);
    uchar *const bits = view.bits();
    const qsizetype stride = view.bytesPerLine();
    RowBands::forEachRow(height, [&](int y) {
        uchar *line = bits + stride * y;
        const float v = 2 * (float(y) + 0.5f) / float(height) - 1;
        for (int x = 0; x < width; ++x) {
            const float u = 2 * (float(x) + 0.5f) / float(width) - 1;
            const glm::vec3 d = glm::normalize(glm::vec3(u * halfWidthTangent, v * halfWidthTangent * float(height) / float(width), 1.0f));
            const Sample seen = project(turn * d);
            if (seen.source >= 0)
                texels[seen.source].copy(seen.point, line + 4 * x);
        }
    });
    return view;
}
