#include "KorveloCore/Media360/MediaFile.h"

#include "tests/KorveloCore/Media360/OffMainThread.h"
#include "tests/support/TestVideos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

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
    const struct
    {
        QSize bounds;
        QSize size;
    } fits[] = {{QSize(16, 16), QSize(16, 12)}, {QSize(640, 640), QSize(64, 48)}, {QSize(), QSize(64, 48)}};
    for (const auto &fit : fits) {
        const QImage picture = offMainThread([&] { return MediaFile::open(path)->frame(0, 0.2, MediaFile::Seek::exact, fit.bounds); });
        EXPECT_EQ(picture.size(), fit.size);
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

// The first sound track comes along with the pictures as float samples, mixed down to two
// channels at most, each piece at its own time; a rewind drops what was kept.
TEST(MediaFile, SoundReadAlongWithThePictures)
{
    QTemporaryDir dir;
    // A tone for the first second, then silence.
    const QString tone = QStringLiteral("if(lt(t,1),0.5*sin(2*PI*440*t),0)");
    struct Row
    {
        const char *name;
        QString sound; // none: no sound track
        int channels;
    };
    const Row rows[] = {
        {"none", {}, 0},
        {"mono", QStringLiteral("aevalsrc=exprs='%1':s=48000:d=2").arg(tone), 1},
        {"stereo", QStringLiteral("aevalsrc=exprs='%1|%1':c=stereo:s=48000:d=2").arg(tone), 2},
        {"5.1 mixed down", QStringLiteral("aevalsrc=exprs='%1|%1|%1|%1|%1|%1':c=5.1:s=48000:d=2").arg(tone), 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QStringLiteral("%1.mp4").arg(row.channels));
        TestVideos::tracks(path, {"color=c=red:s=64x48:r=10:d=2"}, row.sound);
        struct Heard
        {
            std::optional<MediaFile::SoundFormat> format;
            QList<MediaFile::Sound> sound;
            QList<MediaFile::Sound> afterRewind;
        };
        const Heard heard = offMainThread([&] {
            const std::unique_ptr<MediaFile> file = MediaFile::open(path);
            Heard heard{file->soundFormat(), {}, {}};
            file->readSound();
            while (file->nextPicture({0}))
                heard.sound += file->takeSound();
            file->rewind(1.5);
            file->nextPicture({0});
            heard.afterRewind = file->takeSound();
            return heard;
        });
        if (row.channels == 0) {
            EXPECT_FALSE(heard.format);
            EXPECT_TRUE(heard.sound.isEmpty());
            continue;
        }
        ASSERT_TRUE(heard.format);
        EXPECT_EQ(*heard.format, (MediaFile::SoundFormat{48000, row.channels}));
        ASSERT_FALSE(heard.sound.isEmpty());

        // Pieces follow one another without gaps; the loudness follows the tone's time.
        const int rate = heard.format->rate;
        const qsizetype sampleBytes = qsizetype(sizeof(float)) * row.channels;
        double loud = 0, quiet = 0;
        qsizetype loudCount = 0, quietCount = 0, total = 0;
        double expected = heard.sound.first().seconds;
        for (const MediaFile::Sound &piece : heard.sound) {
            EXPECT_NEAR(piece.seconds, expected, 0.001);
            const qsizetype count = piece.samples.size() / sampleBytes;
            const auto *values = reinterpret_cast<const float *>(piece.samples.constData());
            for (qsizetype i = 0; i < count; ++i) {
                const double at = piece.seconds + double(i) / rate;
                const double value = values[i * row.channels];
                if (at > 0.2 && at < 0.8) {
                    loud += value * value;
                    ++loudCount;
                } else if (at > 1.2 && at < 1.8) {
                    quiet += value * value;
                    ++quietCount;
                }
            }
            total += count;
            expected = piece.seconds + double(count) / rate;
        }
        EXPECT_NEAR(heard.sound.first().seconds, 0, 0.03);
        EXPECT_NEAR(double(total) / rate, 2.0, 0.05);
        ASSERT_GT(loudCount, rate / 2);
        ASSERT_GT(quietCount, rate / 2);
        EXPECT_GT(std::sqrt(loud / double(loudCount)), 0.2);
        EXPECT_LT(std::sqrt(quiet / double(quietCount)), 0.01);

        // After a rewind the sound starts again at or before the time asked.
        ASSERT_FALSE(heard.afterRewind.isEmpty());
        EXPECT_LE(heard.afterRewind.first().seconds, 1.5);
    }
}

// Forward reading hands over the decoder's own planes where they are 8-bit 4:2:0 in a known
// matrix and need no shrinking, with that matrix and range, and RGBA for every other
// picture; the planes hold the picture itself and outlive their file.
TEST(MediaFile, PlanesWhereDecodedInFourTwoZero)
{
    QTemporaryDir dir;
    const QString grey = QStringLiteral("color=c=0x808080:s=64x48:r=10:d=1");
    struct Row
    {
        const char *name;
        QStringList encoding; // after the input
        QSize fitInside;
        bool planes;
        YuvPlanes::Matrix matrix;
        bool fullRange;
    };
    const QStringList h264{"-c:v", "libx264", "-f", "mp4"};
    const Row rows[] = {
        {"BT.601, studio range", QStringList{"-pix_fmt", "yuv420p", "-colorspace", "smpte170m", "-color_range", "tv"} + h264, {}, true,
         YuvPlanes::Matrix::bt601, false},
        {"BT.709, full range", QStringList{"-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_range", "pc"} + h264, {}, true,
         YuvPlanes::Matrix::bt709, true},
        {"no matrix said", QStringList{"-pix_fmt", "yuv420p"} + h264, QSize(64, 48), true, YuvPlanes::Matrix::bt601, false},
        {"shrunk", QStringList{"-pix_fmt", "yuv420p"} + h264, QSize(32, 24), false, {}, false},
        {"4:4:4", QStringList{"-pix_fmt", "yuv444p"} + h264, {}, false, {}, false},
        {"10-bit", QStringList{"-pix_fmt", "yuv420p10le", "-c:v", "ffv1", "-f", "matroska"}, {}, false, {}, false},
        {"BT.2020", QStringList{"-pix_fmt", "yuv420p", "-colorspace", "bt2020nc"} + h264, {}, false, {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name).remove(' ') + ".clip");
        TestVideos::ffmpeg(QStringList{"-f", "lavfi", "-i", grey} + row.encoding + QStringList{path});
        const std::optional<MediaFile::Picture> picture = offMainThread([&] {
            const std::unique_ptr<MediaFile> file = MediaFile::open(path);
            return file ? file->nextPicture({0}, row.fitInside, MediaFile::Pixels::yuvWhereDecoded) : std::nullopt;
        });
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->track, 0);
        if (!row.planes) {
            EXPECT_TRUE(picture->planes.isNull());
            EXPECT_TRUE(centreIs(picture->image, QColor(128, 128, 128)));
            EXPECT_EQ(picture->image.size(), row.fitInside.isValid() ? row.fitInside : QSize(64, 48));
            continue;
        }
        EXPECT_TRUE(picture->image.isNull());
        const YuvPlanes &planes = picture->planes;
        ASSERT_FALSE(planes.isNull());
        EXPECT_EQ(planes.size(), QSize(64, 48));
        EXPECT_EQ(planes.planeSize(1), QSize(32, 24));
        EXPECT_EQ(planes.matrix(), row.matrix);
        EXPECT_EQ(planes.fullRange(), row.fullRange);
        // Grey: luma in the middle of its range, no colour difference; the bottom right
        // pixel of each plane is read through its stride.
        const int luma = row.fullRange ? 128 : 126;
        for (int i = 0; i < 3; ++i) {
            const QSize size = planes.planeSize(i);
            EXPECT_GE(planes.plane(i).stride, size.width());
            const int value = planes.plane(i).bits[qsizetype(size.height() - 1) * planes.plane(i).stride + size.width() - 1];
            EXPECT_NEAR(value, i == 0 ? luma : 128, 3) << i;
        }
    }
}
