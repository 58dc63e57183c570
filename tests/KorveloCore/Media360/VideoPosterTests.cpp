/*
 * Checks the still picture that stands for a video. Each row writes a file of its own kind, from
 * plain and turned clips to recordings with a trailer and broken files, then asks for the poster
 * at an optional largest size. The poster's size and its colours near the top and bottom show
 * whether the right moment was taken, the picture is upright and a dual-fisheye file became a
 * view. Files without a usable picture are expected to give a null image.
 */
#include "KorveloCore/Media360/Video.h"

#include "tests/KorveloCore/Media360/OffMainThread.h"
#include "tests/support/Insta360Trailer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Allows for the loss of video coding: each channel may be off by up to 39, which still keeps the
// flat colours used here well apart.
bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40
           && std::abs(actual.blue() - expected.blue()) < 40;
}

// A 1280 x 720 clip of two seconds in `codec`, red above and blue below.
void halvesClip(const QString &path, const QString &codec)
{
    // The colours meet at half the height, so a picture that is flipped, or filled from one half
    // alone, shows up in the samples at the top and bottom.
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=1280x720:r=5:d=2,drawbox=x=0:y=360:w=1280:h=360:color=blue:t=fill", "-c:v", codec, "-q:v", "3", path});
}

} // namespace

TEST(Video, PosterFrames)
{
    QTemporaryDir dir;
    struct Row
    {
        const char *name;
        QString file;
        std::function<void(const QString &)> make;
        // Limits the longer side: 1080 x 1920 at 256 becomes 144 x 256. A smaller picture isn't
        // enlarged, so 64 x 48 stays as it is. With none, the poster keeps its natural size.
        std::optional<int> maxPixel;
        QSize size; // empty: no picture
        QColor top, bottom;
    };
    const Row rows[] = {
        {"a short clip shows its start", "short.mp4", [](const QString &path) { TestVideos::colourSeconds(path, {"red", "lime"}, 0.5); }, 256, {64, 48}, Qt::red, Qt::red},
        {"a longer clip shows one second in", "long.mov", [](const QString &path) { TestVideos::colourSeconds(path, {"red", "lime", "blue"}, 0.5); }, std::nullopt,
         {64, 48}, Qt::green, Qt::green},
        {"portrait clip stands upright",
         "portrait.mp4",
         [&](const QString &path) {
             // Stored sideways: the upright picture's top, blue, is the stored right half.
             const QString stored = dir.filePath("stored.mp4");
             TestVideos::tracks(stored, {"color=c=red:s=1920x1080:r=1:d=2,drawbox=x=960:y=0:w=960:h=1080:color=blue:t=fill"});
             // The stream is copied, so the pixels stay sideways in the file and the reader has to
             // apply the turn.
             TestVideos::ffmpeg({"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", path});
         },
         256, {144, 256}, Qt::blue, Qt::red},
        // Codecs that decode at a fraction of the size take the fraction that still covers
        // the poster (a half here, an eighth for the smaller one), never a smaller one; the
        // halves of the picture stay where they are.
        {"a Motion JPEG clip", "motion-jpeg.mov", [](const QString &path) { halvesClip(path, "mjpeg"); }, 256, {256, 144}, Qt::red, Qt::blue},
        {"an MPEG-2 clip", "mpeg2.mov", [](const QString &path) { halvesClip(path, "mpeg2video"); }, 64, {64, 36}, Qt::red, Qt::blue},
        {"flat preview", "flat.lrv",
         [](const QString &path) {
             // The clip is made under a second name because its bytes are then wrapped, together
             // with the trailer, into the file at path.
             const QString clip = path + ".mp4";
             TestVideos::plain(clip, "yellow", QSize(64, 32), 2);
             Insta360Trailer::write(path, {{1, Insta360Trailer::textField(54, "1_3840_1920")}}, TestFiles::contents(clip));
         },
         32, {32, 16}, Qt::yellow, Qt::yellow},
        {"dual-fisheye recording", "VID_20240512_101500_00_007.insv",
         [](const QString &path) {
             // The front lens's circle red on the left, the back lens's blue on the right.
             const QString clip = path + ".mp4";
             // Two squares of 256 side by side, one for each lens. The poster looks ahead, so red
             // is expected at both sample points and none of the back lens's blue.
             TestVideos::tracks(clip, {"color=c=red:s=512x256:r=1:d=2,drawbox=x=256:y=0:w=256:h=256:color=blue:t=fill"});
             Insta360Trailer::write(path, {{1, Insta360Trailer::textField(54, Insta360Trailer::sideBySideCalibration(512))}}, TestFiles::contents(clip));
         },
         std::nullopt, {1536, 1024}, Qt::red, Qt::red},
        {"zero-length file", "empty.mp4", [](const QString &path) { TestFiles::put(path, {}); }, 256, {}, {}, {}},
        {"no video track", "sound.mp4",
         [](const QString &path) { TestVideos::ffmpeg({"-f", "lavfi", "-i", "sine=d=2", "-c:a", "aac", path}); }, 256, {}, {}, {}},
        {"a stream that breaks off", "broken.mp4",
         [](const QString &path) {
             TestVideos::colourSeconds(path + ".mp4", {"red", "lime", "blue"}, 1);
             const QByteArray whole = TestFiles::contents(path + ".mp4");
             // Keeps the first half of the bytes; a file cut short like this must give no poster,
             // not a damaged one.
             TestFiles::put(path, whole.left(whole.size() / 2));
         },
         256, {}, {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(row.file);
        row.make(path);
        const QImage poster = offMainThread([&] { return Video::posterFrame(path, row.maxPixel); });
        // An empty expected size means no picture. A mismatch ends the test before pixels are read
        // from a null image.
        ASSERT_EQ(poster.isNull(), row.size.isEmpty());
        if (poster.isNull())
            continue;
        EXPECT_EQ(poster.size(), row.size);
        // Samples at an eighth and seven eighths of the height, rows 18 and 126 of 144, stay clear
        // of the blurred edge in the middle.
        EXPECT_TRUE(near(poster.pixelColor(poster.width() / 2, poster.height() / 8), row.top)) << poster.pixelColor(poster.width() / 2, poster.height() / 8).name().toStdString();
        EXPECT_TRUE(near(poster.pixelColor(poster.width() / 2, poster.height() * 7 / 8), row.bottom));
    }
}
