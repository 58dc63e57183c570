/*
 * Turns directions into picture positions and keeps the measures that this rests on. A rig-frame
 * direction goes through the lens's rotation, then its distortion model, and comes out as a pixel
 * and an angle off the axis. scaleTo changes in place the pixel measures that project reads, so it
 * has to run first when pictures differ in size from the calibrated ones. Beside this stand file
 * sorting by name and the mapping from playback time to the camera's clock.
 */
#include "KorveloCore/Media360/PanoRig.h"

#include "KorveloCore/Media360/Insta360.h"
#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/Quaternion.h"
#include "KorveloCore/Support/FileName.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

QSize pictureSize(const PanoRig::Source &source)
{
    const std::unique_ptr<MediaFile> file = MediaFile::open(source.path);
    const int index = source.track.value_or(0);
    // A failed open or a track out of range gives (0, 0), so pictureSizes keeps one entry a
    // source, in order.
    if (!file || index < 0 || index >= file->videoTracks().size())
        return QSize(0, 0);
    return file->videoTracks().at(index).naturalSize;
}

// The picture position, off the principal point, of a lens-frame direction.
std::optional<glm::vec2> offset(const PanoRig::Lens &lens, glm::vec3 p)
{
    const float r = std::sqrt(p.x * p.x + p.y * p.y);
    // atan2 keeps the angle right past 90 degrees, where p.z is negative.
    const float theta = std::atan2(r, p.z);
    if (const auto *fisheye = std::get_if<PanoRig::Fisheye>(&lens.model)) {
        const float t2 = theta * theta;
        const float distorted = theta * (1 + fisheye->k[0] * t2 + fisheye->k[1] * t2 * t2 + fisheye->k[2] * t2 * t2 * t2 + fisheye->k[3] * t2 * t2 * t2 * t2);
        // On the axis r and the distorted angle are both 0; the test avoids 0 / 0.
        const float s = r > 1e-9f ? distorted / r : 0.0f;
        return glm::vec2(lens.fx * s * p.x, lens.fy * s * p.y);
    }
    if (const auto *polynomial = std::get_if<PanoRig::Polynomial>(&lens.model)) {
        const float *c = polynomial->p;
        // The result is already in pixels, so fx and fy play no part here.
        const float rho = theta * (c[0] + theta * (c[1] + theta * (c[2] + theta * c[3])));
        const float s = r > 1e-9f ? rho / r : 0.0f;
        return glm::vec2(s * p.x, s * p.y);
    }
    const auto &mei = std::get<PanoRig::Mei>(lens.model);
    const float z = p.z + mei.xi;
    // With xi = 1, a direction 120 degrees off the axis has p.z = -0.5 and z = 0.5, so it still
    // passes. The negated test turns away NaN too.
    if (!(z > 1e-4f))
        return std::nullopt;
    const float mx = p.x / z;
    const float my = p.y / z;
    const float rho2 = mx * mx + my * my;
    const float radial = 1 + mei.k[0] * rho2 + mei.k[1] * rho2 * rho2 + mei.k[2] * rho2 * rho2 * rho2;
    const float x = mx * radial + 2 * mei.p[0] * mx * my + mei.p[1] * (rho2 + 2 * mx * mx);
    const float y = my * radial + mei.p[0] * (rho2 + 2 * my * my) + 2 * mei.p[1] * mx * my;
    return glm::vec2(lens.fx * x, lens.fy * y);
}

} // namespace

const QSet<QString> &PanoRig::extensions()
{
    static const QSet<QString> set = {QStringLiteral("insv"), QStringLiteral("lrv"), QStringLiteral("osv"),
                                      QStringLiteral("360")};
    return set;
}

const QSet<QString> &PanoRig::companionExtensions()
{
    static const QSet<QString> set = {QStringLiteral("thm"), QStringLiteral("lrf")};
    return set;
}

bool PanoRig::is360File(const QString &path)
{
    return extensions().contains(FileName::lowerExtension(path)) && !Insta360::isFlatLRV(path);
}

QString PanoRig::recordingKey(const QString &path)
{
    return Insta360::recordingKey(path).value_or(FileName::stem(path).toLower());
}

QList<QSize> PanoRig::pictureSizes(const QList<Source> &sources)
{
    QList<QSize> sizes;
    for (const Source &source : sources)
        sizes.append(pictureSize(source));
    return sizes;
}

std::optional<PanoRig::Projection> PanoRig::project(const Lens &lens, glm::vec3 direction)
{
    const glm::vec3 p = lens.toLens * direction;
    const std::optional<glm::vec2> off = offset(lens, p);
    if (!off)
        return std::nullopt;
    // Rounding can push p.z slightly past 1, where acos would give NaN; the clamp prevents that.
    return Projection{glm::vec2(lens.cx, lens.cy) + *off, std::acos(std::clamp(p.z, -1.0f, 1.0f)) * 180.0f / Quaternion::pi};
}

glm::mat3 PanoRig::rot(int axis, float degrees)
{
    const float a = degrees * Quaternion::pi / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // GLM's matrices are built column by column: these are the columns of the rotation.
    if (axis == 0)
        return glm::mat3(1, 0, 0, 0, c, s, 0, -s, c);
    // At 90 degrees this turns +Z to +X: the third column becomes (1, 0, 0).
    if (axis == 1)
        return glm::mat3(c, 0, -s, 0, 1, 0, s, 0, c);
    return glm::mat3(c, s, 0, -s, c, 0, 0, 0, 1);
}

const glm::mat3 &PanoRig::backwards()
{
    static const glm::mat3 halfTurn = rot(1, 180);
    return halfTurn;
}

double PanoRig::cameraTime(double playback) const
{
    const qsizetype n = frameClock.size();
    if (n < 2 || frameDuration <= 0)
        return playback + firstFrame;
    const double u = playback / frameDuration;
    // Stopping at n - 2 keeps i + 1 in the list and extends the last interval past the end. With
    // clock 10.0, 10.1, 10.3 and a frame duration of 0.1, playback 0.25 gives u = 2.5, i = 1 and
    // 10.1 + 1.5 * 0.2 = 10.4.
    const qsizetype i = qsizetype(std::clamp(std::floor(u), 0.0, double(n - 2)));
    return frameClock[i] + (u - double(i)) * (frameClock[i + 1] - frameClock[i]);
}

void PanoRig::scaleTo(const QList<QSize> &inHand, const QList<QSize> &calibrated)
{
    auto *fisheyes = std::get_if<Fisheyes>(&layout);
    if (!fisheyes)
        return;
    for (Lens &lens : fisheyes->lenses) {
        const int i = lens.source;
        // Without a usable pair of widths the lens keeps its measures, and nothing is divided by
        // 0.
        if (i < 0 || i >= inHand.size() || i >= calibrated.size() || calibrated[i].width() <= 0)
            continue;
        // The width ratio serves both axes: 1536 in hand against 3072 calibrated halves every
        // measure. A second call would scale again.
        const float c = float(double(inHand[i].width()) / double(calibrated[i].width()));
        lens.fx *= c;
        lens.fy *= c;
        lens.cx *= c;
        lens.cy *= c;
        // These coefficients yield pixels, so they scale too; the other models' distortion terms
        // have no pixel unit.
        if (auto *polynomial = std::get_if<Polynomial>(&lens.model)) {
            for (float &coefficient : polynomial->p)
                coefficient *= c;
        }
    }
}
