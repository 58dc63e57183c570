/*
 * Writes movies with GPMF telemetry and checks the rig that GoPro360 builds from the picture size
 * and the sensor readings. One set of integer readings feeds both sides: it is encoded into the
 * metadata track, and it is also scaled here to compute the expected motion. Both sides end in
 * PanoMotion, so the comparison is about reading, axes, timing and choice of sensor rather than
 * the motion maths. A second test checks, without a movie, where directions fall in the cube map.
 */
#include "KorveloCore/Media360/GoPro360.h"

#include "KorveloCore/Media360/MediaFile.h"
#include "tests/KorveloCore/Media360/OffMainThread.h"
#include "tests/support/GpmfItems.h"
#include "tests/support/MovieBoxes.h"
#include "tests/support/TestVideos.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using GpmfItems::item;
using GpmfItems::nest;
using GpmfItems::shorts;

namespace {

// Used both as the divisor written into the stream and as the one applied to the expected values,
// so the two sides cannot drift apart.
constexpr int scale = 1000;

// Sensor readings in thousandths, as the camera stores them with a scale of 1000.
struct Readings
{
    QList<glm::ivec3> gravity;
    QList<glm::ivec3> gyro;
    QList<glm::ivec3> accel;
};

// Gravity and acceleration have 20 readings each, while the number of gyroscope readings is the
// caller's choice. One component changes from reading to reading, so a lost or reordered sample
// would change the result.
Readings readings(int gyroCount)
{
    Readings r;
    for (int i = 0; i < 20; ++i) {
        r.gravity.append({100 + 10 * i, -980, 200});
        r.accel.append({1000, -9800 + i, 2000});
    }
    for (int i = 0; i < gyroCount; ++i)
        r.gyro.append({300 + i, 100, -200});
    return r;
}

// The divisor stands before the data in the same STRM level, as it applies to items that follow it
// there. Each structure is three 16-bit values, 6 bytes.
QByteArray stream(QByteArrayView key, const QList<glm::ivec3> &values)
{
    QList<int> flat;
    for (const glm::ivec3 v : values)
        flat += {v.x, v.y, v.z};
    return nest("STRM", item("SCAL", 's', 2, 1, shorts({scale})) + item(key, 's', 6, int(values.size()), shorts(flat)));
}

// The readings split over five samples, each also holding a gravity item of two values,
// which no camera writes and the reader passes over.
QList<QByteArray> gpmdSamples(const Readings &r)
{
    QList<QByteArray> samples;
    // Takes the difference of two rounded-down bounds, so the five parts join up without gaps or
    // overlaps even when the count is no multiple of five. With 20 readings each part has 4, with
    // 150 it has 30.
    const auto part = [](const QList<glm::ivec3> &all, int i) { return all.mid(all.size() * i / 5, all.size() * (i + 1) / 5 - all.size() * i / 5); };
    for (int i = 0; i < 5; ++i) {
        samples.append(nest("DEVC", stream("GRAV", part(r.gravity, i)) + nest("STRM", item("GRAV", 's', 4, 1, shorts({1, 2})))
                                        + stream("GYRO", part(r.gyro, i)) + stream("ACCL", part(r.accel, i))));
    }
    return samples;
}

// Divides as floats, since integer division would turn most of these readings into 0. The axes are
// applied after that.
QList<glm::vec3> scaled(const QList<glm::ivec3> &values, const glm::mat3 &axes = glm::mat3(1.0f))
{
    QList<glm::vec3> out;
    for (const glm::ivec3 v : values)
        out.append(axes * (glm::vec3(v) / float(scale)));
    return out;
}

// Spreads the readings from 0 and stops one step short of the duration. For 150 readings over 2 s
// the step is about 13.3 ms, and the last time is about 1.987 s.
QList<double> evenTimes(qsizetype count, double duration)
{
    QList<double> times;
    for (qsizetype i = 0; i < count; ++i)
        times.append(duration * double(i) / double(count));
    return times;
}

// The sensor a row's motion is expected to come from, where `none` means the rig has no motion.
enum class Motion { none, gravity, gyro };

// Gravity readings are passed on in the sensor's own axes; gyroscope and accelerometer readings
// are turned into the rig's.
PanoMotion expectedMotion(Motion kind, const Readings &r, double duration)
{
    if (kind == Motion::gravity)
        return PanoMotion::fromGravity(evenTimes(r.gravity.size(), duration), scaled(r.gravity), 3);
    // The camera's x and z axes point the other way from the rig's.
    const glm::mat3 axes(-1, 0, 0, 0, 1, 0, 0, 0, -1);
    QList<glm::ivec3> accel;
    // Gives each gyroscope reading the accelerometer reading at the same share of the recording.
    // With 20 against 150, indexes 0 to 7 take reading 0, index 8 takes reading 1 and index 149
    // takes reading 19. The minimum keeps the index inside the list.
    for (qsizetype i = 0; i < r.gyro.size(); ++i)
        accel.append(r.accel[std::min(r.accel.size() * i / r.gyro.size(), r.accel.size() - 1)]);
    return PanoMotion::fromGyroscope(evenTimes(r.gyro.size(), duration), scaled(r.gyro, axes), scaled(accel, axes));
}

} // namespace

TEST(GoPro360, RigsByPictureSizeWithTheirMotion)
{
    QTemporaryDir dir;
    struct Row
    {
        const char *name;
        QSize picture;
        int gyroCount; // 0: no metadata track
        std::optional<QString> camera;
        PanoRig::Cubemap cells;
        PanoRig::MotionKind kind;
        Motion motion;
    };
    // The picture width is one face cell and two side cells: 1920 + 2 * 2016 = 5952, and 1344 + 2
    // * 1376 = 4096. The larger picture goes by gravity although it has 150 gyroscope readings.
    // The smaller one goes by gyroscope with 150 readings and falls back to gravity with 100.
    const Row rows[] = {
        {"max 2 levels by gravity", {5952, 1920}, 150, "GoPro MAX 2", {1920, 2016, 48}, PanoRig::MotionKind::level, Motion::gravity},
        {"max steadies by gyroscope", {4096, 1344}, 150, "GoPro MAX", {1344, 1376, 32}, PanoRig::MotionKind::stabilise, Motion::gyro},
        {"too few gyroscope samples", {4096, 1344}, 100, "GoPro MAX", {1344, 1376, 32}, PanoRig::MotionKind::level, Motion::gravity},
        {"no metadata track", {4096, 1344}, 0, "GoPro MAX", {1344, 1376, 32}, PanoRig::MotionKind::stabilise, Motion::none},
        {"another picture size", {3840, 1920}, 150, std::nullopt, {}, {}, Motion::none},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString clip = dir.filePath(QStringLiteral("%1x%2.mp4").arg(row.picture.width()).arg(row.picture.height()));
        // Clips are named by picture size, so the three rows of 4096 by 1344 share one encoding.
        if (!QFile::exists(clip)) {
            const QString colour = QStringLiteral("color=c=gray:s=%1x%2:r=1:d=2").arg(row.picture.width()).arg(row.picture.height());
            TestVideos::tracks(clip, {colour, colour});
        }
        const QString path = dir.filePath(QStringLiteral("%1.360").arg(row.name).replace(' ', '_'));
        // The metadata differs by row, so it goes into a copy and the shared clip stays without a
        // metadata track.
        ASSERT_TRUE(QFile::copy(clip, path));
        const Readings r = readings(row.gyroCount);
        if (row.gyroCount > 0)
            MovieBoxes::addMetadataTrack(path, "gpmd", gpmdSamples(r), 2);

        // The duration is read from the finished file instead of being taken as 2 s, because the
        // expected times must match the rig's exactly.
        const auto [rig, duration] = offMainThread([&] { return std::pair(GoPro360::rig(path), MediaFile::open(path)->duration()); });
        ASSERT_EQ(bool(rig), bool(row.camera));
        if (!rig)
            continue;
        EXPECT_EQ(rig->camera, *row.camera);
        EXPECT_EQ(rig->sources, (QList<PanoRig::Source>{PanoRig::Source::trackOf(path, 0), PanoRig::Source::trackOf(path, 1)}));
        const PanoRig::Cubemap cells = std::get<PanoRig::Cubemap>(rig->layout);
        EXPECT_EQ(std::tuple(cells.face, cells.sideCell, cells.overlap), std::tuple(row.cells.face, row.cells.sideCell, row.cells.overlap));
        EXPECT_EQ(rig->motionKind, row.kind);
        EXPECT_EQ(rig->fixedTurn, glm::mat3(1.0f));
        ASSERT_EQ(bool(rig->motion), row.motion != Motion::none);
        if (!rig->motion)
            continue;
        const PanoMotion expected = expectedMotion(row.motion, r, duration);
        // Keeps the comparisons below from passing on an almost empty motion.
        ASSERT_GT(expected.times.size(), 10);
        EXPECT_EQ(rig->motion->times, expected.times);
        EXPECT_TRUE(rig->motion->orientations == expected.orientations);
        EXPECT_EQ(rig->motion->headings, expected.headings);
    }
}

TEST(GoPro360, LocateDirectionsInTheCubeMap)
{
    const float face = 1344, side = 1376, overlap = 32;
    const float squeeze = side / (face + 2 * overlap); // a side cell's pixels per face pixel
    // Centre of a side face within its cell: (672 + 64) * 1376 / 1408, about 719.3. Both overlaps
    // lie before the face's middle.
    const float pastBand = (face / 2 + 2 * overlap) * squeeze;
    // The map is even in angle, not in tangent. 0.6366198 is 2 / pi, so 45 degrees gives 0.5 and
    // lands on the face's edge at 1, and 0 lands on its middle at 0.5. A slope of 0.2 gives about
    // 0.6257.
    const float off = (std::atan(0.2f) * 0.6366198f * 2 + 1) * 0.5f;
    struct Row
    {
        glm::vec3 direction;
        int track;
        glm::vec2 point;
    };
    // Each track holds a side cell, a face cell starting at `side` and another side cell starting
    // at `side + face`. Track 0 has +z in the middle with -x and +x beside it; track 1 has -z with
    // +y and -y. The face centre is therefore at 1376 + 672 = 2048. The length of a direction
    // makes no difference, as the second row shows.
    const Row rows[] = {
        {{0, 0, 1}, 0, {side + face / 2, face / 2}},
        {{0, 0, 5}, 0, {side + face / 2, face / 2}},
        {{0, 0, -1}, 1, {side + face / 2, face / 2}},
        {{1, 0, 0}, 0, {face + side + pastBand, face / 2}},
        {{-1, 0, 0}, 0, {pastBand, face / 2}},
        {{0, 1, 0}, 1, {pastBand, face / 2}},
        {{0, -1, 0}, 1, {face + side + pastBand, face / 2}},
        {{1, 0, 1}, 0, {face + side, face / 2}}, // a tie between x and z goes to x
        {{0.2f, 0, 1}, 0, {side + face * off, face / 2}},
        {{0, 0.2f, 1}, 0, {side + face / 2, face * off}},
        {{0, 0.2f, -1}, 1, {side + face * (1 - off), face / 2}},
        {{-0.2f, 0, 1}, 0, {side + face * (1 - off), face / 2}},
        {{-1, 0, 0.2f}, 0, {(face * off + 2 * overlap) * squeeze, face / 2}},
    };
    for (const Row &row : rows) {
        const GoPro360::Location at = GoPro360::locate(row.direction, face, side, overlap);
        EXPECT_EQ(at.track, row.track) << row.direction.x << "," << row.direction.y << "," << row.direction.z;
        EXPECT_NEAR(at.point.x, row.point.x, 0.01) << row.direction.x << "," << row.direction.y << "," << row.direction.z;
        EXPECT_NEAR(at.point.y, row.point.y, 0.01) << row.direction.x << "," << row.direction.y << "," << row.direction.z;
    }
}
