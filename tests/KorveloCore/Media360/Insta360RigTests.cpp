/*
 * Builds small recordings, each a movie followed by the camera's records, and checks the whole rig
 * that Insta360 assembles from them. The layouts covered are two lens files, one side-by-side
 * picture and two tracks in one file. The builders encode the description, calibration, motion and
 * frame times as bytes with known answers. The remaining tests pin down the cases without a rig
 * and the least amount of motion data.
 */
#include "KorveloCore/Media360/Insta360.h"

#include "tests/KorveloCore/Media360/OffMainThread.h"
#include "tests/support/Insta360Trailer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using Insta360Trailer::textField;
using Insta360Trailer::varint;

namespace {

// A varint has wire type 0, so the key is just the shifted field number.
QByteArray varintField(quint64 number, quint64 value)
{
    return varint(number << 3) + varint(value);
}

// A Mei calibration for two lenses on a picture `width` pixels wide: centres 1000 and
// 4300, the pieces that don't matter here their own index.
QByteArray meiCalibration(int width)
{
    // Forty pieces with kind 3 in the last one make this a Mei text. The width goes into pieces 17
    // and 36, one for each lens, and half of it is the width of one lens: 128 stands for lenses 64
    // pixels wide.
    QStringList pieces;
    for (int i = 0; i < 40; ++i)
        pieces.append(QString::number(i));
    pieces[0] = "2";
    pieces[4] = "1000";
    pieces[17] = pieces[36] = QString::number(width);
    pieces[23] = "4300";
    pieces[39] = QString::number(3 << 16);
    return pieces.join('_').toUtf8();
}

// An Insta360 X4 turning at 1 rad/s about the rig's Y, the accelerometer along -Y: the
// sensor's X is the rig's Y. 100 samples a second.
QByteArray turningMotion(int count)
{
    // The sensor's 32768 steps cover 2000 degrees per second, so one radian per second is about
    // 938.7 steps, rounded to 939 below.
    const float gyroUnitsPerRadian = 32768.0f / 2000 * 180 / 3.1415926f;
    QByteArray record;
    for (int i = 0; i < count; ++i) {
        // One sample is 20 bytes: a time in microseconds, three accelerometer values and three
        // gyroscope values. The 16-bit values are offset so that 32768 means zero. At a range of
        // 32 g, 1024 steps are 1 g, so 32768 - 1024 reads as -1 g.
        record += Insta360Trailer::littleEndian(quint64(i) * 10000, 8);
        record += Insta360Trailer::littleEndian(32768 - 1024, 2) + Insta360Trailer::littleEndian(32768, 2) + Insta360Trailer::littleEndian(32768, 2);
        record += Insta360Trailer::littleEndian(quint64(32768 + std::lround(gyroUnitsPerRadian)), 2) + Insta360Trailer::littleEndian(32768, 2) + Insta360Trailer::littleEndian(32768, 2);
    }
    return record;
}

// An entry is 16 bytes, the time followed by the exposure in seconds. The exposure is copied as
// the raw bytes of a double, so the entry has the host's byte order there.
QByteArray frameTime(quint64 microseconds, double exposure)
{
    QByteArray bytes = Insta360Trailer::littleEndian(microseconds, 8) + QByteArray(8, '\0');
    std::memcpy(bytes.data() + 8, &exposure, sizeof exposure);
    return bytes;
}

// An MP4 made by ffmpeg with the camera's records after it.
void recording(const QString &path, QSize size, const QList<std::pair<quint8, QByteArray>> &records)
{
    // The movie is first made under a temporary name, because the recording is written as those
    // bytes plus the trailer. The temporary file is removed afterwards.
    TestVideos::plain(path + ".mp4", "red", size, 0.3, 30);
    Insta360Trailer::write(path, records, TestFiles::contents(path + ".mp4"));
    QFile::remove(path + ".mp4");
}

} // namespace

TEST(Insta360Rig, TwoLensFilesWithClockAndMotion)
{
    QTemporaryDir dir;
    const QString lens0 = dir.filePath("VID_20240512_101500_00_007.insv");
    const QString lens1 = dir.filePath("VID_20240512_101500_10_007.insv");
    const quint64 first = 5'000'000;
    const QByteArray description = textField(2, "Insta360 X4") + varintField(24, first) + textField(54, meiCalibration(128));
    // The first entry lies before the first frame's time and is expected to be dropped, leaving
    // three of four.
    const QByteArray clock = frameTime(first - 33333, 0) + frameTime(first, 0.01) + frameTime(first + 33333, 0) + frameTime(first + 66666, 1);
    recording(lens0, QSize(64, 32), {{1, description}, {3, turningMotion(2000)}, {4, clock}});
    // The second lens file is a plain movie: the description, clock and motion come from the
    // lens-0 file.
    TestVideos::plain(lens1, "blue", QSize(64, 32), 0.3, 30);

    // Given the lens-0 file alone, its companion is found beside it.
    const std::optional<PanoRig> rig = offMainThread([&] { return Insta360::rig({lens0}); });
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->camera, "Insta360 X4");
    EXPECT_EQ(rig->sources, (QList<PanoRig::Source>{PanoRig::Source::file(lens0), PanoRig::Source::file(lens1)}));
    const QList<PanoRig::Lens> &lenses = std::get<PanoRig::Fisheyes>(rig->layout).lenses;
    ASSERT_EQ(lenses.size(), 2);
    for (const PanoRig::Lens &lens : lenses)
        EXPECT_TRUE(std::holds_alternative<PanoRig::Mei>(lens.model));
    EXPECT_EQ(lenses[0].source, 0);
    EXPECT_EQ(lenses[1].source, 1);
    EXPECT_EQ(lenses[0].cx, 1000); // the picture is as wide as the calibration's lens
    // The back lens's centre is given across both lenses, so one lens width of 64 is taken off.
    EXPECT_EQ(lenses[1].cx, 4300 - 64);
    EXPECT_DOUBLE_EQ(rig->firstFrame, 5.0);
    ASSERT_EQ(rig->frameClock.size(), 3);
    // A frame's time moves back by half its exposure: 0.01 s turns 5.0 into 4.995. The exposure of
    // 1 s on the last entry is not applied, so its time stays at 5.066666.
    EXPECT_NEAR(rig->frameClock[0], 5.0 - 0.005, 1e-9);
    EXPECT_NEAR(rig->frameClock[1], 5.033333, 1e-9);
    EXPECT_NEAR(rig->frameClock[2], 5.066666, 1e-9);
    EXPECT_NEAR(rig->frameDuration, 1.0 / 30, 1e-9);
    ASSERT_TRUE(rig->motion);
    const auto heading = [&](double t) { return rig->motion->at(t)->heading; };
    // At 1 rad/s the heading grows by one radian in a second. The 2000 samples cover 20 s, so both
    // times lie well inside the motion.
    EXPECT_NEAR(heading(10) - heading(9), 1.0, 0.05);
}

TEST(Insta360Rig, SideBySidePictureSplitsInHalves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VID_20240512_101500_00_008.insv");
    // An unknown camera: the rig has no motion, though the record is there.
    recording(path, QSize(5760, 16), {{1, textField(2, "Other") + textField(54, meiCalibration(5760))}, {3, turningMotion(20)}});
    const std::optional<PanoRig> rig = offMainThread([&] { return Insta360::rig({path}); });
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->sources, QList<PanoRig::Source>{PanoRig::Source::file(path)});
    const QList<PanoRig::Lens> &lenses = std::get<PanoRig::Fisheyes>(rig->layout).lenses;
    // The picture is as wide as the whole calibration, 5760, so both lenses come from source 0.
    // The back lens keeps its place in the right half: 2880 + 1420 = 4300.
    ASSERT_EQ(lenses.size(), 2);
    EXPECT_EQ(lenses[0].cx, 1000);
    EXPECT_EQ(lenses[1].cx, 2880 + (4300 - 2880)); // W plus the back lens's own centre
    EXPECT_EQ(lenses[1].source, 0);
    EXPECT_FALSE(rig->motion);
    EXPECT_TRUE(rig->frameClock.isEmpty());
}

TEST(Insta360Rig, LensesInTwoTracksOfOneFile)
{
    QTemporaryDir dir;
    const QString movie = dir.filePath("two.mp4");
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x32:r=30:d=0.3", "-f", "lavfi", "-i", "color=c=blue:s=64x32:r=30:d=0.3",
                        "-map", "0", "-map", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", movie});
    // The lens-0 file of a camera that puts both lenses in it: no lens-1 file beside it.
    const QString path = dir.filePath("VID_20240512_101500_00_009.insv");
    const QByteArray calibration = textField(54, meiCalibration(128));
    // Field 131 with the value 4 swaps the two tracks; without that field the front lens is track
    // 0.
    const std::pair<QByteArray, QList<PanoRig::Source>> rows[] = {
        {calibration, {PanoRig::Source::trackOf(path, 0), PanoRig::Source::trackOf(path, 1)}},
        {varintField(131, 4) + calibration, {PanoRig::Source::trackOf(path, 1), PanoRig::Source::trackOf(path, 0)}},
    };
    for (const auto &[description, sources] : rows) {
        // Both rows write to the same path, so the second one passes only if the rig is read
        // afresh. The movie bytes come from a separate file, which stays unchanged.
        Insta360Trailer::write(path, {{1, description}}, TestFiles::contents(movie));
        const std::optional<PanoRig> rig = offMainThread([&] { return Insta360::rig({path}); });
        ASSERT_TRUE(rig);
        // The description has no name field, so the general name is used.
        EXPECT_EQ(rig->camera, "Insta360");
        EXPECT_EQ(rig->sources, sources);
    }
}

// A calibration text of format 1 gives no rig, even though the movie itself is there. An empty
// list of paths gives none either.
TEST(Insta360Rig, NoRigWithoutCalibrationOrFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.insv");
    recording(path, QSize(64, 32), {{1, textField(54, "1_2_3_4")}});
    EXPECT_FALSE(offMainThread([&] { return Insta360::rig({path}); }));
    EXPECT_FALSE(offMainThread([&] { return Insta360::rig({}); }));
}

// Samples are 20 bytes long and a cut-off one does not count. 219 bytes hold ten whole samples,
// which is too few, while 239 bytes hold eleven, which is enough.
TEST(Insta360Rig, MotionRecordSizes)
{
    const glm::mat3 axes = Insta360::sensorAxes().value("Insta360 X4");
    EXPECT_FALSE(Insta360::motion(turningMotion(11).left(219), 32, 2000, axes));
    const std::optional<PanoMotion> motion = Insta360::motion(turningMotion(12).left(239), 32, 2000, axes);
    ASSERT_TRUE(motion);
    EXPECT_FALSE(motion->times.isEmpty());
}
