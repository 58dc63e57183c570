/*
 * Checks how PanoRig tells and groups 360-degree recordings, turns directions into picture points,
 * and maps playback time to camera time. The tests keep no state between them: the projection and
 * scaling tests build their lenses with one helper, and tests that need real files write them into
 * a temporary directory. Paths under /c/ are only names, as no test creates them. Calls that
 * measure pictures or build a whole rig run through std::async, with get() waiting for the answer
 * before it is compared.
 */
#include "KorveloCore/Media360/PanoRig.h"

#include "tests/support/Insta360Trailer.h"
#include "tests/support/TestVideos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

TEST(PanoRig, ThreeSixtyFilesAreToldByExtensionExceptFlatPreviews)
{
    // The two .lrv files differ only in the text of field 54, so their different answers have to
    // come from the contents and not from the name.
    QTemporaryDir dir;
    const QString flat = dir.filePath("holiday.lrv");
    Insta360Trailer::write(flat, {{1, Insta360Trailer::textField(54, "1_3840_1920")}});
    const QString fisheye = dir.filePath("beach.lrv");
    Insta360Trailer::write(fisheye, {{1, Insta360Trailer::textField(54, "2_1_2_3")}});
    // An MP4 that carries a 360-degree trailer is still judged by its name.
    const QString mp4 = dir.filePath("clip.mp4");
    Insta360Trailer::write(mp4, {{1, Insta360Trailer::textField(54, "2_1_2_3")}});

    // CLIP.INSV, clip.Insv and clip.insv give one answer: the case of the extension must not
    // matter.
    const std::pair<QString, bool> rows[] = {
        {"/c/CLIP.INSV", true}, {"/c/clip.Insv", true}, {"/c/clip.insv", true}, {"/c/a.osv", true},
        {"/c/GS010123.360", true}, {fisheye, true}, {flat, false}, {mp4, false}, {"/c/clip.mov", false},
    };
    for (const auto &[path, is360] : rows)
        EXPECT_EQ(PanoRig::is360File(path), is360) << path.toStdString();
}

TEST(PanoRig, RecordingKeys)
{
    // The first two rows must share a key though their prefixes and their fourth parts (10 and 01)
    // differ: only date, time and last number remain. Other names give the whole name in lower
    // case without its last extension, so a.b.osv keeps its inner dot.
    const std::pair<const char *, const char *> rows[] = {
        {"/c/VID_20240512_101500_10_007.insv", "20240512_101500_007"},
        {"/c/LRV_20240512_101500_01_007.lrv", "20240512_101500_007"},
        {"/c/GS010123.360", "gs010123"},
        {"/c/a.b.osv", "a.b"},
        {"/c/GS010123.THM", "gs010123"},
    };
    for (const auto &[path, key] : rows)
        EXPECT_EQ(PanoRig::recordingKey(path), key) << path;
}

namespace {

void expectRotatedTo(glm::vec3 actual, glm::vec3 expected)
{
    // A float sine or cosine of 90 degrees isn't exactly 1 or 0, so the parts are compared within
    // a tolerance.
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
    EXPECT_NEAR(actual.z, expected.z, 1e-5);
}

PanoRig::Lens lensOf(PanoRig::LensModel model, int source = 0)
{
    PanoRig::Lens lens;
    // fx differs from fy and cx from cy, so a mix-up of the two directions shows in the scaled
    // values.
    lens.model = model;
    lens.fx = 100;
    lens.fy = 120;
    lens.cx = 960;
    lens.cy = 540;
    lens.source = source;
    return lens;
}

} // namespace

TEST(PanoRig, Rotations)
{
    // Axes 0, 1 and 2 are X, Y and Z, the angle is in degrees and the turn right-handed: about Y,
    // +Z goes to +X.
    expectRotatedTo(PanoRig::rot(1, 90) * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0));
    expectRotatedTo(PanoRig::rot(0, 90) * glm::vec3(0, 1, 0), glm::vec3(0, 0, 1));
    expectRotatedTo(PanoRig::rot(2, 90) * glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
    // An axis number of 7 gives the turn about Z.
    EXPECT_EQ(PanoRig::rot(7, 90), PanoRig::rot(2, 90));
    expectRotatedTo(PanoRig::backwards() * glm::vec3(0, 0, 1), glm::vec3(0, 0, -1));
}

TEST(PanoRig, LensProjection)
{
    const PanoRig::Mei mei{};
    PanoRig::Polynomial polynomial;
    polynomial.p[0] = 500;
    const PanoRig::LensModel models[] = {mei, PanoRig::Fisheye{}, polynomial};
    const float halfTurnOff = std::sqrt(0.5f);
    for (const PanoRig::LensModel &model : models) {
        SCOPED_TRACE(model.index());
        // Straight ahead the distance from the axis is zero, so a direction taken by dividing by
        // it would be NaN. The point must be exactly the lens centre.
        const std::optional<PanoRig::Projection> axis = PanoRig::project(lensOf(model), glm::vec3(0, 0, 1));
        ASSERT_TRUE(axis);
        EXPECT_EQ(axis->point, glm::vec2(960, 540));
        EXPECT_EQ(axis->angle, 0.0f);
    }
    // 45 degrees to the right: the fisheye goes pi/4 focal lengths out, the polynomial
    // pi/4 times its 500 pixels, Mei (a pinhole at xi = 0) one focal length.
    const glm::vec3 right(halfTurnOff, 0, halfTurnOff);
    // The expected x are 960 + 78.54, 960 + 392.70 and 960 + 100. The polynomial's 500 already is
    // in pixels, so fx must not multiply it again.
    const std::pair<PanoRig::LensModel, float> rows[] = {{PanoRig::Fisheye{}, 100 * 0.7853982f}, {polynomial, 500 * 0.7853982f}, {mei, 100}};
    for (const auto &[model, x] : rows) {
        const std::optional<PanoRig::Projection> seen = PanoRig::project(lensOf(model), right);
        ASSERT_TRUE(seen);
        EXPECT_NEAR(seen->point.x, 960 + x, 1e-3);
        EXPECT_NEAR(seen->point.y, 540, 1e-3);
        EXPECT_NEAR(seen->angle, 45, 1e-3);
    }
    // A pinhole sees nothing at or behind its side.
    EXPECT_FALSE(PanoRig::project(lensOf(mei), glm::vec3(1, 0, 0)));
    EXPECT_FALSE(PanoRig::project(lensOf(mei), glm::vec3(0, 0, -1)));
}

TEST(PanoRig, CameraTimeFollowsTheFrameClock)
{
    PanoRig rig;
    rig.firstFrame = 3;
    rig.frameDuration = 0.04;
    rig.frameClock = {10};
    // One clock entry gives no interval to interpolate in, so the time is firstFrame plus the
    // playback time: 3 + 0.5.
    EXPECT_DOUBLE_EQ(rig.cameraTime(0.5), 3.5);
    rig.frameClock = {10, 10.04, 10.08};
    // 0.06 / 0.04 is frame 1.5, halfway between 10.04 and 10.08. Likewise 1.0 is frame 25, giving
    // 10 + 25 * 0.04 = 11.
    EXPECT_NEAR(rig.cameraTime(0.06), 10.06, 1e-9);
    EXPECT_NEAR(rig.cameraTime(1.0), 11.0, 1e-9);  // extrapolated past the last frame
    EXPECT_NEAR(rig.cameraTime(-0.04), 9.96, 1e-9); // and before the first
    // A zero frame duration can't be divided by, so even a full clock gives way to firstFrame plus
    // the time.
    rig.frameDuration = 0;
    EXPECT_DOUBLE_EQ(rig.cameraTime(0.5), 3.5);
}

TEST(PanoRig, ScaleToThePicturesInHand)
{
    PanoRig::Polynomial polynomial;
    polynomial.p[0] = 500;
    polynomial.p[3] = 8;
    PanoRig rig;
    rig.layout = PanoRig::Fisheyes{{lensOf(polynomial), lensOf(PanoRig::Fisheye{}, 1)}};
    // The widths alone set the scale: 1440 / 2880 = 0.5, while the heights would give 1.44. Focal
    // lengths, centre and polynomial coefficients all shrink by that half.
    rig.scaleTo({QSize(1440, 1440)}, {QSize(2880, 1000)});
    const QList<PanoRig::Lens> &lenses = std::get<PanoRig::Fisheyes>(rig.layout).lenses;
    EXPECT_EQ(lenses[0].fx, 50);
    EXPECT_EQ(lenses[0].fy, 60);
    EXPECT_EQ(lenses[0].cx, 480);
    EXPECT_EQ(lenses[0].cy, 270);
    EXPECT_EQ(std::get<PanoRig::Polynomial>(lenses[0].model).p[0], 250);
    EXPECT_EQ(std::get<PanoRig::Polynomial>(lenses[0].model).p[3], 4);
    EXPECT_EQ(lenses[1].fx, 100); // its source has no sizes
    EXPECT_EQ(lenses[1].cx, 960);
}

TEST(PanoRig, PictureSizesOfSources)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("two.insv");
    // The tracks differ in size, so each answer shows which track was measured. Sides are even
    // because yuv420p halves the colour planes both ways.
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=0.3", "-f", "lavfi", "-i", "color=c=blue:s=32x16:r=10:d=0.3",
                        "-map", "0", "-map", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "mp4", path});
    const QList<PanoRig::Source> sources = {PanoRig::Source::file(path), PanoRig::Source::trackOf(path, 1),
                                            PanoRig::Source::trackOf(path, 5), PanoRig::Source::file(dir.filePath("missing.insv"))};
    // A source without a track number gives the first track's size. A missing track or file gives
    // 0 x 0 in its own place, so the answers stay in line with the sources.
    EXPECT_EQ(std::async(std::launch::async, [&] { return PanoRig::pictureSizes(sources); }).get(), // off the main thread
              (QList<QSize>{QSize(64, 48), QSize(32, 16), QSize(0, 0), QSize(0, 0)}));
}

TEST(PanoRig, ReaderChosenByTheFirstFilesExtension)
{
    using Reader = PanoRig::Reader;
    // An unsuitable first file gives no reader even when a good one follows. The insta360 choice
    // keeps both files in their order, while the dji choice leaves out the second.
    const std::pair<QStringList, PanoRig::ReaderChoice> rows[] = {
        {{}, {}},
        {{"/c/x.jpg", "/c/a.insv"}, {}},
        {{"/c/a.MOV", "/c/b.insv"}, {Reader::theta, {"/c/a.MOV"}}},
        {{"/c/a.mp4"}, {Reader::theta, {"/c/a.mp4"}}},
        {{"/c/b.lrv", "/c/a.insv"}, {Reader::insta360, {"/c/b.lrv", "/c/a.insv"}}},
        {{"/c/a.osv", "/c/b.360"}, {Reader::dji, {"/c/a.osv"}}},
        {{"/c/GS010123.360"}, {Reader::gopro, {"/c/GS010123.360"}}},
    };
    for (const auto &[files, choice] : rows)
        EXPECT_EQ(PanoRig::readerFor(files), choice) << files.join(',').toStdString();
    // Without a reader there is no rig, whether the list is empty or starts with a .jpg.
    EXPECT_FALSE(std::async(std::launch::async, [] { return PanoRig::rig({}); }).get());
    EXPECT_FALSE(std::async(std::launch::async, [] { return PanoRig::rig({"/c/x.jpg"}); }).get());
}
