/*
 * Checks how a video file is turned into a rig for one family of cameras. Clips are generated with
 * chosen size, corner brightness and metadata, then handed to the code under test, which first
 * decides whether the file belongs to the family and then, from the corners of a frame, whether it
 * holds a finished panorama or a pair of fisheye circles. Further tests pin the geometry of the
 * two lenses, the fallback when no frame can be decoded, and the corner check on hand-made images.
 */
#include "KorveloCore/Media360/Theta360.h"

#include "tests/KorveloCore/Media360/OffMainThread.h"
#include "tests/support/MovieBoxes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <glm/matrix.hpp>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands for the layout the clip imitates: a panorama fills its frame to the corners, while
// fisheye circles leave them black.
enum class Corners { bright, dark };

// One frame of `size`: white all over, or a white middle with black corners as beside two
// fisheye circles; with metadata items and, unless the width is odd, 4:2:0 colour.
void thetaClip(const QString &path, QSize size, Corners corners, const QStringList &metadata)
{
    const QString picture = QStringLiteral("color=c=%1:s=%2x%3:r=1:d=1").arg(corners == Corners::bright ? "white" : "black").arg(size.width()).arg(size.height());
    QStringList arguments = {"-f", "lavfi", "-i", picture};
    // The box keeps an eighth of the height clear on all sides: at 3840 x 1920 it starts at 240,
    // 240 and measures 3360 x 1440. %1 occurs twice, and one arg fills both places.
    if (corners == Corners::dark)
        arguments += {"-vf", QStringLiteral("drawbox=x=%1:y=%1:w=%2:h=%3:color=white:t=fill").arg(size.height() / 8).arg(size.width() - size.height() / 4).arg(size.height() * 3 / 4)};
    // 4:2:0 shares one colour sample between two columns, so an odd width such as 3835 has to be
    // coded as 4:4:4.
    arguments += {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", size.width() % 2 ? "yuv444p" : "yuv420p"};
    for (const QString &item : metadata)
        arguments += {"-metadata", item};
    // Without use_metadata_tags the muxer would leave out keys it doesn't know, such as
    // com.apple.quicktime.model.
    TestVideos::ffmpeg(arguments + QStringList{"-movflags", "use_metadata_tags", path});
}

const QSize full(3840, 1920);

} // namespace

TEST(Theta360, RecognisedByMakeModelOrMakersNote)
{
    QTemporaryDir dir;
    struct Row
    {
        const char *name;
        QString file;
        QSize size;
        Corners corners;
        QStringList metadata;
        bool makersNote;
        std::optional<QString> camera; // none: no rig
        bool fisheyes;
    };
    // The make may contain the maker's name anywhere and in any letter case. The camera is named
    // after the model, with a general name when there is none. The width may fall four pixels
    // short of twice the height, so 3836 passes at 1920 high and 3835 doesn't.
    const Row rows[] = {
        {"panorama", "a.mov", full, Corners::bright, {"make=Ricoh Company", "model=RICOH THETA Z1"}, false, "RICOH THETA Z1", false},
        {"fisheye pair", "b.mp4", full, Corners::dark, {"com.apple.quicktime.model=RICOH THETA V"}, false, "RICOH THETA V", true},
        {"maker's note alone", "c.mp4", full, Corners::bright, {}, true, "RICOH THETA", false},
        {"make in mixed case", "d.mov", full, Corners::dark, {"make=Imaging by Ricoh Co"}, false, "RICOH THETA", true},
        {"another make", "f.mp4", full, Corners::dark, {"com.apple.quicktime.make=Apple"}, false, std::nullopt, false},
        {"four pixels narrow", "g.mp4", {3836, 1920}, Corners::bright, {"model=THETA"}, false, "THETA", false},
        {"five pixels narrow", "h.mp4", {3835, 1920}, Corners::bright, {"model=THETA"}, false, std::nullopt, false},
        {"square", "i.mp4", {1920, 1920}, Corners::bright, {"model=THETA"}, false, std::nullopt, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(row.file);
        thetaClip(path, row.size, row.corners, row.metadata);
        // The box is added to a finished file, so this has to follow thetaClip, which writes the
        // clip.
        if (row.makersNote)
            MovieBoxes::addUserData(path, "RMKN", QByteArray(32, 'm'));
        const std::optional<PanoRig> rig = offMainThread([&] { return Theta360::rig(path); });
        // Stops the test on a mismatch, since the checks below read through both optionals.
        ASSERT_EQ(bool(rig), bool(row.camera));
        if (!rig)
            continue;
        EXPECT_EQ(rig->camera, *row.camera);
        EXPECT_EQ(rig->sources, QList<PanoRig::Source>{PanoRig::Source::file(path)});
        EXPECT_FALSE(rig->motion);
        EXPECT_EQ(rig->fixedTurn, glm::mat3(1.0f));
        EXPECT_EQ(std::holds_alternative<PanoRig::Fisheyes>(rig->layout), row.fisheyes);
        EXPECT_EQ(std::holds_alternative<PanoRig::Equirect>(rig->layout), !row.fisheyes);
    }
}

TEST(Theta360, FisheyePairLenses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pair.mp4");
    thetaClip(path, full, Corners::dark, {"com.apple.quicktime.make=RICOH"});
    const std::optional<PanoRig> rig = offMainThread([&] { return Theta360::rig(path); });
    ASSERT_TRUE(rig);
    const QList<PanoRig::Lens> lenses = std::get<PanoRig::Fisheyes>(rig->layout).lenses;
    ASSERT_EQ(lenses.size(), 2);
    // A transposed rotation is its inverse. In the second product the right-hand matrix acts
    // first: the direction is turned to the back, then rolled the opposite way to the front lens.
    const glm::mat3 turns[] = {glm::transpose(PanoRig::rot(2, 90)), glm::transpose(PanoRig::rot(2, -90)) * PanoRig::backwards()};
    // Each circle takes a 1920 pixel half of the picture, so the centres are at 960 and 1920 + 960
    // = 2880.
    const float centres[] = {960, 2880};
    for (int i = 0; i < 2; ++i) {
        // About 570 pixels. The comparison is exact, so the same division in single precision is
        // expected.
        EXPECT_EQ(lenses[i].fx, 960 / 1.6842426f);
        EXPECT_EQ(lenses[i].fy, 960 / 1.6842426f);
        EXPECT_EQ(lenses[i].cx, centres[i]);
        EXPECT_EQ(lenses[i].cy, 960);
        EXPECT_EQ(lenses[i].toLens, turns[i]);
        EXPECT_EQ(lenses[i].source, 0);
        const float *k = std::get<PanoRig::Fisheye>(lenses[i].model).k;
        EXPECT_EQ(std::tuple(k[0], k[1], k[2], k[3]), std::tuple(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

TEST(Theta360, AFailedFrameGrabStillGivesARig)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("undecodable.mp4");
    // Dark corners would give fisheyes if the frame could be read, so the panorama expected below
    // can only come from the fallback.
    thetaClip(path, full, Corners::dark, {"com.apple.quicktime.make=RICOH"});
    // The picture's coding renamed to one no decoder knows: its size is still read.
    QByteArray bytes = TestFiles::contents(path);
    // The last occurrence is taken because the same four letters may also stand among the file's
    // brands at its start. Replacing four bytes with four keeps all box sizes and offsets valid.
    bytes.replace(bytes.lastIndexOf("avc1"), 4, "zzz1");
    TestFiles::put(path, bytes);
    const std::optional<PanoRig> rig = offMainThread([&] { return Theta360::rig(path); });
    ASSERT_TRUE(rig);
    EXPECT_TRUE(std::holds_alternative<PanoRig::Equirect>(rig->layout));
}

TEST(Theta360, CornersDark)
{
    QImage dark(16, 8, QImage::Format_RGBA8888);
    dark.fill(QColor(19, 20, 20));
    QImage oneBright = dark;
    // One step of red, from 19 to 20, in a single pixel is enough to make the corners count as
    // bright. The pixel lies one in from the corner in both directions.
    oneBright.setPixelColor(14, 6, QColor(20, 20, 20));
    QImage brightBeyond = dark;
    brightBeyond.setPixelColor(15, 7, Qt::white); // the very corner is not looked at
    // The converted image has the same dark pixels in three bytes each and is still refused, so
    // the format counts too. Images that are too small or null give false.
    const std::pair<QImage, bool> rows[] = {
        {dark, true},
        {oneBright, false},
        {brightBeyond, true},
        {dark.convertToFormat(QImage::Format_RGB888), false},
        {QImage(2, 2, QImage::Format_RGBA8888), false},
        {QImage(), false},
    };
    for (const auto &[image, isDark] : rows)
        EXPECT_EQ(Theta360::cornersDark(image), isDark) << image.width() << "x" << image.height() << " " << image.depth();
}
