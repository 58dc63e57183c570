/*
 * Encodes camera metadata by hand as nested protobuf fields and checks the rig and the motion that
 * DJI360 reads from it. The small builders stack up: single float fields make a lens record, lens
 * records make a lens block, and that block together with a camera name makes a recording's first
 * message. One test puts such messages into a metadata track of a real two-track movie and reads
 * it through the path. The others hand the bytes straight to the parser, so they need no movie.
 */
#include "KorveloCore/Media360/DJI360.h"

#include "KorveloCore/Media360/Quaternion.h"
#include "tests/KorveloCore/Media360/OffMainThread.h"
#include "tests/support/Insta360Trailer.h"
#include "tests/support/MovieBoxes.h"
#include "tests/support/TestVideos.h"

#include <glm/matrix.hpp>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

using Insta360Trailer::textField;
using Insta360Trailer::varint;

namespace {

// A protobuf key is the field number shifted left by three bits with the wire type in the low
// bits. Wire type 5 is a fixed 32-bit value, so field 1 gets the key 13. The float's bit pattern
// follows in little-endian order.
QByteArray floatField(quint64 number, float value)
{
    return varint(number << 3 | 5) + Insta360Trailer::littleEndian32(std::bit_cast<quint32>(value));
}

// A lens record of fixed 32-bit fields by number.
QByteArray lensRecord(const QMap<quint64, float> &fields)
{
    // QMap iterates by ascending key, so the fields are written in number order whatever order the
    // caller lists them in. A number missing from the map is left out of the record altogether,
    // which is how LensRecordFields gets at the defaults.
    QByteArray record;
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        record += floatField(field.key(), field.value());
    return record;
}

// A full calibration whose every measure tells its lens apart: focal lengths of 100 times
// the key.
QByteArray lens(quint64 key, float turn = 0)
{
    // Key 11 gives fields 1 to 4 the values 1100, 1101, 1102 and 1103, so a wrong record or a
    // swapped field shows up in the number itself. Field 14 holds a turn in degrees and is written
    // even when it is 0.
    const float f = float(key) * 100;
    return textField(key, lensRecord({{1, f}, {2, f + 1}, {3, f + 2}, {4, f + 3}, {5, 0.1f}, {6, 0.2f}, {7, 0.3f}, {8, 0.4f}, {14, turn}}));
}

// The camera's fields end up under path 1, 1 and the lens records under path 2, 6. Both arguments
// must already be encoded fields; an empty camera still writes its two enclosing levels, just with
// nothing inside.
QByteArray message(const QByteArray &camera, const QByteArray &lenses)
{
    return textField(1, textField(1, camera)) + textField(2, textField(6, lenses));
}

// The first message of a recording: the camera's name, then its lens records.
QByteArray firstMessage(const QByteArray &lenses)
{
    return message(textField(10, "Osmo 360"), lenses);
}

// A message of attitude records, each (w, x, y, z).
QByteArray attitudeMessage(const QList<glm::quat> &attitudes)
{
    // The attitudes are repeats of field 3 in one block, which then sits under the path 3, 3, 2,
    // 1, reading from the outside in. The scalar part w goes into field 1, before x, y and z.
    QByteArray block;
    for (const glm::quat q : attitudes)
        block += textField(3, floatField(1, q.w) + floatField(2, q.x) + floatField(3, q.y) + floatField(4, q.z));
    return textField(3, textField(3, textField(2, textField(1, block))));
}

} // namespace

// Each row's message becomes the first metadata sample of its own copy of a movie with two video
// tracks. A row without a camera expects no rig.
TEST(DJI360, RigsFromTheFirstMessage)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    TestVideos::tracks(clip, {"color=c=red:s=64x32:r=1:d=1", "color=c=blue:s=64x32:r=1:d=1"});
    const glm::mat3 halfTurn = PanoRig::backwards();
    struct Row
    {
        const char *name;
        QByteArray message;
        std::optional<QString> camera;
        float frontFocal = 0, backFocal = 0;
        glm::mat3 backTurn = PanoRig::backwards();
    };
    // The focal lengths reveal which records were chosen, as lens(11) gives 1100 and lens(1) gives
    // 100. When key 11 is written again with focal length 0 it drops out, so key 12 has no partner
    // and the pair 1 and 2 supplies 100 and 200. Keys 11 and 2 together make no pair, hence no
    // rig.
    const Row rows[] = {
        {"newer keys win", firstMessage(lens(1) + lens(2) + lens(11) + lens(12)), "Osmo 360", 1100, 1200},
        {"older keys", firstMessage(lens(2) + lens(1)), "Osmo 360", 100, 200},
        {"a later record replaces", firstMessage(lens(1) + lens(2) + textField(1, lensRecord({{1, 50}}))), "Osmo 360", 50, 200},
        {"a pair split over the numberings", firstMessage(lens(11) + lens(2)), std::nullopt},
        {"no focal length does not count", firstMessage(lens(1) + lens(2) + lens(12) + textField(11, lensRecord({{1, 0}, {2, 5}}))), "Osmo 360", 100, 200},
        {"turned back lens", firstMessage(lens(11) + lens(12, 90)), "Osmo 360", 1100, 1200, glm::transpose(PanoRig::rot(2, 90)) * halfTurn},
        {"no name", message({}, lens(1) + lens(2)), "DJI 360", 100, 200},
        {"a name that is no text", message(textField(10, "\xff\xfe"), lens(1) + lens(2)), "DJI 360", 100, 200},
        {"an empty name", message(textField(10, {}), lens(1) + lens(2)), "", 100, 200},
        {"the name a number", varint(1 << 3) + varint(5) + textField(2, textField(6, lens(1) + lens(2))), "DJI 360", 100, 200},
        {"the lens block a number", textField(1, {}) + textField(2, varint(6 << 3) + varint(1)), std::nullopt},
        {"the first lens block a number", varint(2 << 3) + varint(1) + textField(2, textField(6, lens(1) + lens(2))), std::nullopt},
        {"no lens block", textField(1, textField(1, textField(10, "Osmo 360"))), std::nullopt},
        {"no message at all", {}, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QStringLiteral("%1.osv").arg(row.name).replace(' ', '_'));
        // Every row works on a fresh copy because the metadata track is added to the file at this
        // path. The clip itself stays as it was for the rows that follow.
        ASSERT_TRUE(QFile::copy(clip, path));
        // The second sample holds a single attitude. That is too few for a motion, which is why
        // the rig is expected to have none below.
        MovieBoxes::addMetadataTrack(path, "djmd", {row.message, attitudeMessage({Quaternion::identity()})}, 1);
        const std::optional<PanoRig> rig = offMainThread([&] { return DJI360::rig(path); });
        // Comparing presence first lets a row that expects no rig pass and move on, and keeps the
        // optional from being dereferenced when it is empty.
        ASSERT_EQ(bool(rig), bool(row.camera));
        if (!rig)
            continue;
        EXPECT_EQ(rig->camera, *row.camera);
        EXPECT_EQ(rig->sources, (QList<PanoRig::Source>{PanoRig::Source::trackOf(path, 0), PanoRig::Source::trackOf(path, 1)}));
        EXPECT_FALSE(rig->motion);
        EXPECT_EQ(rig->motionKind, PanoRig::MotionKind::stabilise);
        const QList<PanoRig::Lens> lenses = std::get<PanoRig::Fisheyes>(rig->layout).lenses;
        ASSERT_EQ(lenses.size(), 2);
        EXPECT_EQ(lenses[0].fx, row.frontFocal);
        EXPECT_EQ(lenses[1].fx, row.backFocal);
        EXPECT_EQ(lenses[0].source, 0);
        EXPECT_EQ(lenses[1].source, 1);
        // The front lens is the reference and has no turn, while the back lens carries the half
        // turn, combined with the transposed roll when its record has one.
        EXPECT_EQ(lenses[0].toLens, glm::mat3(1.0f));
        EXPECT_EQ(lenses[1].toLens, row.backTurn);
    }
}

// Reads a full record beside one that holds nothing but field 1. The missing fields fall back to
// fy = 1, a centre of 0, 0 and four zero distortion terms. No movie is needed, since rigOf takes
// the message bytes directly.
TEST(DJI360, LensRecordFields)
{
    const QByteArray sparse = textField(12, lensRecord({{1, 300}}));
    const std::optional<PanoRig> rig = DJI360::rigOf(firstMessage(lens(11) + sparse), "a.osv");
    ASSERT_TRUE(rig);
    const QList<PanoRig::Lens> lenses = std::get<PanoRig::Fisheyes>(rig->layout).lenses;
    const PanoRig::Lens &full = lenses[0];
    EXPECT_EQ(std::tuple(full.fx, full.fy, full.cx, full.cy), std::tuple(1100.0f, 1101.0f, 1102.0f, 1103.0f));
    const float *k = std::get<PanoRig::Fisheye>(full.model).k;
    EXPECT_EQ(std::tuple(k[0], k[1], k[2], k[3]), std::tuple(0.1f, 0.2f, 0.3f, 0.4f));
    const PanoRig::Lens &bare = lenses[1];
    EXPECT_EQ(std::tuple(bare.fx, bare.fy, bare.cx, bare.cy), std::tuple(300.0f, 1.0f, 0.0f, 0.0f));
    const float *none = std::get<PanoRig::Fisheye>(bare.model).k;
    EXPECT_EQ(std::tuple(none[0], none[1], none[2], none[3]), std::tuple(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(DJI360, AttitudeMotion)
{
    // Identity axes leave the sensor's directions unchanged, so the expectations concern the
    // attitudes alone.
    const glm::mat3 axes(1.0f);
    // The four parts have a squared length of 0.95, so they must be normalised to stand for a pure
    // rotation.
    const glm::quat tilted = glm::normalize(Quaternion::make(glm::vec3(0.2f, 0.3f, 0.1f), 0.9f));
    // Eleven messages of ten attitudes: a camera holding still.
    const auto messages = [&](qsizetype count, const std::function<glm::quat(qsizetype)> &attitude) {
        // The attitude function gets an index that runs on across messages: record 4 of message 3
        // is index 34. Eleven messages therefore cover 0 to 109.
        QList<QByteArray> all;
        for (qsizetype m = 0; m < count; ++m) {
            QList<glm::quat> attitudes;
            for (qsizetype r = 0; r < 10; ++r)
                attitudes.append(attitude(m * 10 + r));
            all.append(attitudeMessage(attitudes));
        }
        return all;
    };
    // A tenth of a second a message: the attitudes are 10 ms apart.
    const double duration = 1.1;
    const std::optional<PanoMotion> still = DJI360::attitudeMotion(messages(11, [&](qsizetype) { return tilted; }), duration, axes);
    ASSERT_TRUE(still);
    ASSERT_FALSE(still->times.isEmpty());
    // Zero-length attitudes are the identity: as though the camera stood level.
    const std::optional<PanoMotion> level = DJI360::attitudeMotion(messages(11, [](qsizetype) { return Quaternion::identity(); }), duration, axes);
    const std::optional<PanoMotion> empty = DJI360::attitudeMotion(messages(11, [](qsizetype) { return glm::quat(0, 0, 0, 0); }), duration, axes);
    ASSERT_TRUE(level && empty);
    EXPECT_TRUE(empty->orientations == level->orientations);
    // q and -q are one attitude: a turning camera whose attitudes flip between the two
    // turns as one whose attitudes don't.
    const auto turning = [&](bool flip) {
        return messages(11, [=](qsizetype i) {
            // The half angle grows by 0.005 a record, so the camera turns 0.01 radians each time.
            // By index 109 the half angle is 0.545, and the dot product with the first attitude is
            // about 0.855. Flipping negates the odd indexes.
            const glm::quat q = Quaternion::make(glm::vec3(0, std::sin(0.005f * float(i)), 0), std::cos(0.005f * float(i)));
            return flip && i % 2 ? -q : q;
        });
    };
    const std::optional<PanoMotion> turned = DJI360::attitudeMotion(turning(false), duration, axes);
    const std::optional<PanoMotion> flipped = DJI360::attitudeMotion(turning(true), duration, axes);
    ASSERT_TRUE(turned && flipped);
    // Shows that the motion really turns. Without this, the comparison below would also pass if
    // both results stood still. The absolute value is taken because a quaternion and its negative
    // are the same attitude.
    EXPECT_LT(std::abs(glm::dot(turned->orientations.first(), turned->orientations.last())), 0.99f);
    EXPECT_TRUE(flipped->orientations == turned->orientations);

    // Ten messages hold 100 attitudes and are refused, while the 110 attitudes of eleven messages
    // were accepted above.
    EXPECT_FALSE(DJI360::attitudeMotion(messages(10, [&](qsizetype) { return tilted; }), duration, axes)); // too few messages
    EXPECT_FALSE(DJI360::attitudeMotion(messages(11, [&](qsizetype) { return tilted; }), 0, axes));  // no duration
    QList<QByteArray> sparse = messages(11, [&](qsizetype) { return tilted; });
    sparse[0] = firstMessage(lens(1)); // no attitude block: 100 attitudes are too few
    EXPECT_FALSE(DJI360::attitudeMotion(sparse, duration, axes));
}
