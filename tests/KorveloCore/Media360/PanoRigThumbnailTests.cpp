/*
 * Checks still views rendered from panorama rigs, using small videos generated on the spot with
 * flat colours in known places. A rig is put together from a layout, its sources and either a
 * recorded motion or a fixed turn; it is then asked for a view, and single pixels of that view are
 * sorted into coarse colours and compared with a table. Further tests pin the size of the view and
 * the choice of a single track from a file. Rendering and track lookups run through offMainThread,
 * and the checks are made on what it returns.
 */
#include "KorveloCore/Media360/PanoRig.h"

#include "KorveloCore/Media360/Quaternion.h"
#include "tests/KorveloCore/Media360/OffMainThread.h"
#include "tests/support/TestVideos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What a pixel of the view shows: black where no picture reaches.
enum class Seen { black, red, green, blue, yellow, white };

// Takes x and y as fractions of the view from 0 up to but not including 1: at 300 pixels wide,
// 0.99 gives column 297, while 1 would lie outside. The wide thresholds absorb the colour shifts
// of video coding. The order of the tests matters, since white and yellow also have a high red.
Seen seen(const QImage &view, double x, double y)
{
    const QColor c = view.pixelColor(int(x * view.width()), int(y * view.height()));
    const auto high = [](int v) { return v > 160; };
    const auto low = [](int v) { return v < 90; };
    if (low(c.red()) && low(c.green()) && low(c.blue()))
        return Seen::black;
    if (high(c.red()) && high(c.green()) && high(c.blue()))
        return Seen::white;
    if (high(c.red()) && high(c.green()))
        return Seen::yellow;
    if (high(c.red()))
        return Seen::red;
    // What is left counts as blue, even a mid grey such as 120, 120, 120, which is neither high
    // nor low in any channel. Points near a colour edge therefore make poor samples.
    return high(c.green()) ? Seen::green : Seen::blue;
}

PanoRig rigOf(PanoRig::Layout layout, const QList<PanoRig::Source> &sources)
{
    PanoRig rig;
    rig.camera = "Test";
    rig.layout = layout;
    rig.sources = sources;
    return rig;
}

// Motion holding one orientation and heading throughout.
PanoMotion steadyMotion(glm::quat orientation, float heading)
{
    // The two times span 0 to 2 seconds, so the moment of the view, one second in, lies between
    // two equal entries and the result doesn't depend on how they are blended.
    PanoMotion motion;
    motion.times = {0, 2};
    motion.orientations = {orientation, orientation};
    motion.headings = {heading, heading};
    return motion;
}

glm::quat aboutX(float degrees)
{
    // A quaternion holds half the angle, hence 360 and not 180: 30 degrees becomes 0.262 radians,
    // giving a sine of 0.259 and a cosine of 0.966.
    const float half = degrees * Quaternion::pi / 360;
    return Quaternion::make(glm::vec3(std::sin(half), 0, 0), std::cos(half));
}

PanoRig::Lens fisheye(glm::vec2 centre, const glm::mat3 &toLens)
{
    // The lens's source is left at its default, so two lenses made here read the same picture and
    // differ just in centre and direction.
    PanoRig::Lens lens;
    lens.model = PanoRig::Fisheye{};
    lens.fx = lens.fy = 200;
    lens.cx = centre.x;
    lens.cy = centre.y;
    lens.toLens = toLens;
    return lens;
}

} // namespace

TEST(PanoRigThumbnail, Views)
{
    QTemporaryDir dir;
    // A panorama: straight ahead (its middle column) red, to the left blue, to the right
    // green; and one whose upper half is blue and lower half yellow.
    const QString panorama = dir.filePath("panorama.mp4");
    // Boxes are painted in order: lime covers columns 1920 to 3839, then red covers 1820 to 2019,
    // taking 100 columns from each side of the middle.
    TestVideos::tracks(panorama, {"color=c=blue:s=3840x1920:r=1:d=2,drawbox=x=1920:y=0:w=1920:h=1920:color=lime:t=fill,"
                                  "drawbox=x=1820:y=0:w=200:h=1920:color=red:t=fill"});
    const QString halves = dir.filePath("halves.mp4");
    TestVideos::tracks(halves, {"color=c=blue:s=512x256:r=1:d=2,drawbox=x=0:y=128:w=512:h=128:color=yellow:t=fill"});
    const QString white = dir.filePath("white.mp4");
    TestVideos::tracks(white, {"color=c=white:s=1024x1024:r=1:d=2"});
    // Two lens circles on one picture: the front one red, the back one blue.
    const QString pair = dir.filePath("pair.mp4");
    TestVideos::tracks(pair, {"color=c=red:s=2048x1024:r=1:d=2,drawbox=x=1024:y=0:w=1024:h=1024:color=blue:t=fill"});
    // A cube map whose second track ends before one second.
    const QString cubes = dir.filePath("cubes.mp4");
    // At two frames a second, half a second is a single frame, so the blue track has nothing left
    // at one second while the red one still runs.
    TestVideos::tracks(cubes, {"color=c=red:s=200x64:r=1:d=2", "color=c=blue:s=200x64:r=2:d=0.5"});
    const QString brief = dir.filePath("brief.mp4");
    // Half a second in all, for the last check, where the whole file has ended before the moment
    // of the view.
    TestVideos::tracks(brief, {"color=c=red:s=3840x1920:r=2:d=0.5"});

    const PanoRig::Source panoramaFile = PanoRig::Source::file(panorama);
    const PanoRig::Lens front = fisheye({512, 512}, glm::mat3(1.0f));
    struct Row
    {
        const char *name;
        PanoRig rig;
        std::optional<PanoMotion> motion;
        // Counts only for rows without motion. The row that gives both a heading of 0 and a turn
        // to the right still expects red, the colour straight ahead.
        glm::mat3 fixedTurn;
        QList<std::pair<glm::vec2, Seen>> expected; // where in the view (fractions), what
    };
    // A quarter turn to the right: the middle of the view then shows the panorama's green side.
    // For a lens facing ahead, the middle of the view is now 90 degrees off its axis, so the
    // lens's edge at 100 degrees falls a little right of the middle, between 0.52 and 0.58 of the
    // width.
    const glm::mat3 lookRight = PanoRig::rot(1, 90);
    const Row rows[] = {
        {"panorama fills the view, ahead in the middle", rigOf(PanoRig::Equirect{}, {panoramaFile}), std::nullopt, glm::mat3(1.0f),
         {{{0.5, 0.5}, Seen::red}, {{0.1, 0.5}, Seen::blue}, {{0.9, 0.5}, Seen::green}, {{0.01, 0.01}, Seen::blue}, {{0.99, 0.99}, Seen::green}}},
        {"fixed turn without motion", rigOf(PanoRig::Equirect{}, {panoramaFile}), std::nullopt, lookRight, {{{0.5, 0.5}, Seen::green}}},
        {"motion's heading replaces the fixed turn", rigOf(PanoRig::Equirect{}, {panoramaFile}), steadyMotion(Quaternion::identity(), 0), lookRight,
         {{{0.5, 0.5}, Seen::red}}},
        {"heading to the left", rigOf(PanoRig::Equirect{}, {panoramaFile}), steadyMotion(Quaternion::identity(), -Quaternion::pi / 2), glm::mat3(1.0f),
         {{{0.5, 0.5}, Seen::blue}}},
        {"camera tilted up is levelled down", rigOf(PanoRig::Equirect{}, {PanoRig::Source::file(halves)}), steadyMotion(aboutX(30), 0), lookRight,
         {{{0.5, 0.5}, Seen::yellow}}},
        {"camera tilted down is levelled up", rigOf(PanoRig::Equirect{}, {PanoRig::Source::file(halves)}), steadyMotion(aboutX(-30), 0), glm::mat3(1.0f),
         {{{0.5, 0.5}, Seen::blue}}},
        {"a lens sees a hundred degrees", rigOf(PanoRig::Fisheyes{{front}}, {PanoRig::Source::file(white)}), std::nullopt, lookRight,
         {{{0.3, 0.5}, Seen::white}, {{0.52, 0.5}, Seen::white}, {{0.58, 0.5}, Seen::black}, {{0.9, 0.5}, Seen::black}}},
        {"two lenses on one picture", rigOf(PanoRig::Fisheyes{{front, fisheye({1536, 512}, PanoRig::backwards())}}, {PanoRig::Source::file(pair)}),
         std::nullopt, lookRight, {{{0.3, 0.5}, Seen::red}, {{0.7, 0.5}, Seen::blue}}},
        {"a cube map's missing track stays black",
         rigOf(PanoRig::Cubemap{64, 68, 2}, {PanoRig::Source::trackOf(cubes, 0), PanoRig::Source::trackOf(cubes, 1)}), std::nullopt,
         PanoRig::rot(1, 180), {{{0.5, 0.5}, Seen::black}, {{0.02, 0.5}, Seen::red}}},
        {"a cube map's first track", rigOf(PanoRig::Cubemap{64, 68, 2}, {PanoRig::Source::trackOf(cubes, 0), PanoRig::Source::trackOf(cubes, 1)}),
         std::nullopt, glm::mat3(1.0f), {{{0.5, 0.5}, Seen::red}}},
    };
    // Each row is copied because the table is const and the motion and turn still have to be set
    // on its rig.
    for (Row row : rows) {
        SCOPED_TRACE(row.name);
        row.rig.motion = row.motion;
        row.rig.fixedTurn = row.fixedTurn;
        const QImage view = offMainThread([&] { return row.rig.view(300); });
        // The view is three wide to two high. A wrong size ends the test here, before pixels are
        // read at places worked out from it.
        ASSERT_EQ(view.size(), QSize(300, 200));
        for (const auto &[at, what] : row.expected)
            EXPECT_EQ(seen(view, at.x, at.y), what) << at.x << "," << at.y;
    }

    // Nothing to show at one second: no view.
    EXPECT_TRUE(offMainThread([&] { return rigOf(PanoRig::Equirect{}, {PanoRig::Source::file(brief)}).view(300); }).isNull());
}

TEST(PanoRigThumbnail, SizeFollowsTheWidthAsked)
{
    QTemporaryDir dir;
    const QString panorama = dir.filePath("panorama.mp4");
    TestVideos::tracks(panorama, {"color=c=red:s=3840x1920:r=1:d=2"});
    const PanoRig rig = rigOf(PanoRig::Equirect{}, {PanoRig::Source::file(panorama)});
    const struct
    {
        // The width asked for. The height is two thirds of it, cut to whole pixels, and very small
        // requests are raised: 10 gives a width of 64 and a height of 42, from 42.67.
        int maxPixel;
        QSize size;
    } rows[] = {{1536, {1536, 1024}}, {300, {300, 200}}, {10, {64, 42}}};
    for (const auto &row : rows)
        EXPECT_EQ(offMainThread([&] { return rig.view(row.maxPixel); }).size(), row.size) << row.maxPixel;
}

TEST(PanoRigThumbnail, SingleTracks)
{
    QTemporaryDir dir;
    const QString silent = dir.filePath("silent.mp4");
    // Two picture tracks and no sound, so 0 and 1 are the valid track numbers.
    TestVideos::tracks(silent, {"color=c=red:s=64x32:r=1:d=1", "color=c=blue:s=64x32:r=1:d=1"});
    const QString sound = dir.filePath("sound.mp4");
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x32:r=1:d=1", "-f", "lavfi", "-i", "sine=d=1", "-c:v", "libx264", "-c:a", "aac", sound});
    using Track = PanoRig::SingleTrack;
    // A track number outside the file, 2 or -1, gives nothing, and so does a missing file. Asking
    // for sound is no such failure: the silent file still gives its track, with the sound flag
    // turned off. Where there is sound, the flag follows the request.
    const struct
    {
        QString path;
        int track;
        bool audio;
        std::optional<Track> expected;
    } rows[] = {
        {silent, 1, true, Track{silent, 1, false}},
        {silent, 2, false, std::nullopt},
        {silent, -1, false, std::nullopt},
        {sound, 0, true, Track{sound, 0, true}},
        {sound, 0, false, Track{sound, 0, false}},
        {dir.filePath("missing.mp4"), 0, false, std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(offMainThread([&] { return PanoRig::singleTrack(row.path, row.track, row.audio); }), row.expected)
            << row.track;
}
