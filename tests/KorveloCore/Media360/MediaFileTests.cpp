#include "KorveloCore/Media360/MediaFile.h"

#include "tests/support/TestVideos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

namespace {

// The media layer is never called on the main thread.
template <typename Call> auto offMainThread(Call call)
{
    return std::async(std::launch::async, call).get();
}

// Whether a picture's centre is near a colour (H.264 rounds plain colours a little).
bool centreIs(const QImage &image, QColor colour)
{
    if (image.isNull())
        return false;
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(centre.red() - colour.red()) < 16 && std::abs(centre.green() - colour.green()) < 16
           && std::abs(centre.blue() - colour.blue()) < 16;
}

} // namespace

TEST(MediaFile, VideoTracksInFileOrderWithTheirFacts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("two.mov");
    // A red 64 x 48 track at 25 frames a second turned a quarter, then a blue 32 x 16 one
    // at 10, with a title.
    const QString encoded = dir.filePath("encoded.mp4");
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=25:d=2", "-f", "lavfi", "-i", "color=c=blue:s=32x16:r=10:d=1",
                        "-map", "0", "-map", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", encoded});
    // ffmpeg writes the turn into the display matrix only when it copies the streams.
    TestVideos::ffmpeg({"-i", encoded, "-map", "0", "-c", "copy", "-metadata:s:v:0", "rotate=90", "-metadata", "title=Beach", "-f", "mp4", path});

    const auto [tracks, metadata, first, second] = offMainThread([&] {
        const std::unique_ptr<MediaFile> file = MediaFile::open(path);
        EXPECT_TRUE(file);
        return std::tuple(file->videoTracks(), file->metadata(), file->frame(0, 0.5, MediaFile::Seek::exact),
                          file->frame(1, 0.5, MediaFile::Seek::exact));
    });
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0].naturalSize, QSize(64, 48));
    EXPECT_EQ(tracks[1].naturalSize, QSize(32, 16));
    EXPECT_NEAR(tracks[0].minFrameDuration, 0.04, 1e-9);
    EXPECT_NEAR(tracks[1].minFrameDuration, 0.1, 1e-9);
    EXPECT_NEAR(tracks[0].duration, 2.0, 0.05);
    EXPECT_NEAR(tracks[1].duration, 1.0, 0.05);
    EXPECT_FALSE(tracks[0].displayMatrix.isIdentity());
    EXPECT_TRUE(tracks[0].displayMatrix.isRotating());
    EXPECT_TRUE(tracks[1].displayMatrix.isIdentity());
    EXPECT_TRUE(metadata.contains(std::pair<QString, QString>("title", "Beach")));
    EXPECT_EQ(first.size(), QSize(64, 48)); // natural size: the turn is the caller's
    EXPECT_TRUE(centreIs(first, Qt::red));
    EXPECT_TRUE(centreIs(second, Qt::blue));
}

TEST(MediaFile, ExactFramesAndKeyFrames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("change.mp4");
    // Red for half a second, then green, with only the first frame a key frame.
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=0.5", "-f", "lavfi", "-i", "color=c=lime:s=64x48:r=10:d=0.5",
                        "-filter_complex", "[0][1]concat", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "1000", path});
    struct Row
    {
        double seconds;
        MediaFile::Seek seek;
        QColor colour;
    };
    const Row rows[] = {
        {0.2, MediaFile::Seek::exact, Qt::red},
        {0.8, MediaFile::Seek::exact, QColor(0, 255, 0)},
        {0.8, MediaFile::Seek::nearestKeyFrame, Qt::red},
        {9.0, MediaFile::Seek::exact, QColor(0, 255, 0)}, // past the end: the last frame
    };
    for (const Row &row : rows) {
        const QImage picture = offMainThread([&] { return MediaFile::open(path)->frame(0, row.seconds, row.seek); });
        EXPECT_TRUE(centreIs(picture, row.colour)) << row.seconds << " " << int(row.seek);
    }
    EXPECT_TRUE(offMainThread([&] { return MediaFile::open(path)->frame(1, 0, MediaFile::Seek::exact); }).isNull());
    // Shrunk to fit, keeping its shape; never enlarged.
    const std::pair<QSize, QSize> fits[] = {{QSize(16, 16), QSize(16, 12)}, {QSize(640, 640), QSize(64, 48)}, {QSize(), QSize(64, 48)}};
    for (const auto &[bounds, size] : fits) {
        const QImage picture = offMainThread([&] { return MediaFile::open(path)->frame(0, 0.2, MediaFile::Seek::exact, bounds); });
        EXPECT_EQ(picture.size(), size);
        EXPECT_EQ(picture.format(), QImage::Format_RGBA8888);
        EXPECT_TRUE(centreIs(picture, Qt::red));
    }
}

TEST(MediaFile, ThreeSixtyRecordingsAreReadAsMpeg4)
{
    QTemporaryDir dir;
    // An MPEG transport stream: probed, FFmpeg reads it; under a 360-degree recording's name
    // it is taken for MPEG-4 and refused.
    const QString stream = dir.filePath("clip.mp4");
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=0.5", "-c:v", "libx264", "-f", "mpegts", stream});
    ASSERT_TRUE(QFile::copy(stream, dir.filePath("trip.insv")));
    // A real MPEG-4 under the recording's name opens.
    TestVideos::plain(dir.filePath("real.INSV"), "red", QSize(64, 48), 0.5);
    offMainThread([&] {
        EXPECT_TRUE(MediaFile::open(stream));
        EXPECT_FALSE(MediaFile::open(dir.filePath("trip.insv")));
        EXPECT_TRUE(MediaFile::open(dir.filePath("real.INSV")));
        EXPECT_FALSE(MediaFile::open(dir.filePath("missing.mp4")));
    });
}
