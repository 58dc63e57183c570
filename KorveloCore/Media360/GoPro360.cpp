#include "KorveloCore/Media360/GoPro360.h"

#include "KorveloCore/Media360/GPMF.h"
#include "KorveloCore/Media360/MP4Boxes.h"
#include "KorveloCore/Media360/MediaFile.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>

namespace GoPro360 {

namespace {

constexpr qsizetype fewestGravitySamples = 11;
constexpr qsizetype fewestGyroSamples = 101;
constexpr qsizetype fewestAccelSamples = 11;
// Gravity is smoothed over this many samples: the camera writes a few dozen a second.
constexpr int gravitySigma = 3;
// The camera writes one metadata sample a second: a day of them is beyond any recording,
// and keeps a damaged sample table from filling the memory.
constexpr qsizetype mostMetadataSamples = 24 * 60 * 60;

struct Camera
{
    QSize picture;
    PanoRig::Cubemap cells;
};

// The picture sizes the cameras record and the cube-map cells they hold.
std::optional<PanoRig::Cubemap> cellsOf(QSize picture)
{
    static const Camera cameras[] = {
        {QSize(5952, 1920), {1920, 2016, 48}},
        {QSize(4096, 1344), {1344, 1376, 32}},
    };
    for (const Camera &camera : cameras) {
        if (camera.picture == picture)
            return camera.cells;
    }
    return std::nullopt;
}

QString cameraNameOf(QSize picture)
{
    return picture.width() > 5000 ? QStringLiteral("GoPro MAX 2") : QStringLiteral("GoPro MAX");
}

// Every sample of an item across the track, in file order; samples of fewer than three
// values, which no motion stream writes, are left out.
QList<glm::vec3> vectors(const QList<QByteArray> &samples, QByteArrayView key)
{
    QList<glm::vec3> vectors;
    const GPMF::SampleSink take = [&vectors](std::span<const float> values) {
        if (values.size() >= 3)
            vectors.append(glm::vec3(values[0], values[1], values[2]));
    };
    for (const QByteArray &sample : samples)
        GPMF::walk(sample, 0, sample.size(), key, take);
    return vectors;
}

// Samples spread evenly over the recording: the track carries no clock of its own here.
QList<double> evenTimes(qsizetype count, double duration)
{
    QList<double> times;
    times.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        times.append(duration * double(i) / double(count));
    return times;
}

std::optional<PanoMotion> gravityMotion(const QList<QByteArray> &samples, double duration)
{
    const QList<glm::vec3> gravity = vectors(samples, "GRAV");
    if (gravity.size() < fewestGravitySamples || !(duration > 0))
        return std::nullopt;
    return PanoMotion::fromGravity(evenTimes(gravity.size(), duration), gravity, gravitySigma);
}

} // namespace

const QHash<QString, glm::mat3> &gyroAxes()
{
    static const QHash<QString, glm::mat3> table = {
        {QStringLiteral("GoPro MAX"), glm::mat3(-1, 0, 0, 0, 1, 0, 0, 0, -1)},
    };
    return table;
}

std::optional<PanoMotion> gyroMotion(const QList<QByteArray> &samples, double duration, const glm::mat3 &axes)
{
    const QList<glm::vec3> gyro = vectors(samples, "GYRO");
    const QList<glm::vec3> accel = vectors(samples, "ACCL");
    const qsizetype g = gyro.size();
    const qsizetype a = accel.size();
    if (g < fewestGyroSamples || a < fewestAccelSamples || !(duration > 0))
        return std::nullopt;
    QList<glm::vec3> rates;
    QList<glm::vec3> accelerations;
    rates.reserve(g);
    accelerations.reserve(g);
    for (qsizetype i = 0; i < g; ++i) {
        rates.append(axes * gyro[i]);
        accelerations.append(axes * accel[std::min(a * i / g, a - 1)]);
    }
    return PanoMotion::fromGyroscope(evenTimes(g, duration), rates, accelerations);
}

std::optional<PanoMotion> gyroMotion(const QString &path, const glm::mat3 &axes)
{
    const std::unique_ptr<MediaFile> file = MediaFile::open(path);
    return gyroMotion(MP4Boxes::samples(path, "gpmd", mostMetadataSamples), file ? file->duration() : 0, axes);
}

std::optional<PanoRig> rig(const QString &path)
{
    const std::unique_ptr<MediaFile> file = MediaFile::open(path);
    const QSize picture = file && !file->videoTracks().isEmpty() ? file->videoTracks().first().naturalSize : QSize(0, 0);
    const std::optional<PanoRig::Cubemap> cells = cellsOf(picture);
    if (!cells)
        return std::nullopt;

    PanoRig rig;
    rig.camera = cameraNameOf(picture);
    rig.sources = {PanoRig::Source::trackOf(path, 0), PanoRig::Source::trackOf(path, 1)};
    rig.layout = *cells;
    // The samples are read once for both kinds of motion: a long recording holds thousands.
    const QList<QByteArray> samples = MP4Boxes::samples(path, "gpmd", mostMetadataSamples);
    const double duration = file->duration();
    rig.motion = gravityMotion(samples, duration);
    rig.motionKind = rig.motion ? PanoRig::MotionKind::level : PanoRig::MotionKind::stabilise;
    if (const auto axes = gyroAxes().constFind(rig.camera); axes != gyroAxes().constEnd()) {
        if (std::optional<PanoMotion> steadied = gyroMotion(samples, duration, *axes)) {
            rig.motion = std::move(steadied);
            rig.motionKind = PanoRig::MotionKind::stabilise;
        }
    }
    return rig;
}

Location locate(glm::vec3 d, float face, float side, float overlap)
{
    enum class Cell { left, middle, right };
    struct Face
    {
        int track;
        glm::vec3 normal, across, down;
        Cell cell;
    };
    const glm::vec3 m = glm::abs(d);
    Face f;
    if (m.x >= m.y && m.x >= m.z)
        f = d.x > 0 ? Face{0, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, Cell::right} : Face{0, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, Cell::left};
    else if (m.y <= m.z)
        f = d.z > 0 ? Face{0, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, Cell::middle} : Face{1, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}, Cell::middle};
    else
        f = d.y > 0 ? Face{1, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}, Cell::left} : Face{1, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}, Cell::right};

    // Equi-angular: the angle off the face's centre, not its tangent, spreads evenly.
    constexpr float twoOverPi = 0.6366198f;
    const float toNormal = glm::dot(d, f.normal);
    const float h = (std::atan(glm::dot(d, f.across) / toNormal) * twoOverPi * 2 + 1) * 0.5f;
    float v = (std::atan(glm::dot(d, f.down) / toNormal) * twoOverPi * 2 + 1) * 0.5f;
    if (f.track == 1)
        v = 1 - v;
    const float across = face * std::clamp(h, 0.0f, 1.0f);
    // A side cell squeezes a face and its hidden band into `side` pixels.
    const float pastBand = across < face / 2 ? across : across + 2 * overlap;
    const float squeezed = side * pastBand / (face + 2 * overlap);
    const float x = f.cell == Cell::middle ? side + across : f.cell == Cell::left ? squeezed : face + side + squeezed;
    return {f.track, glm::vec2(x, face * std::clamp(v, 0.0f, 1.0f))};
}

} // namespace GoPro360
