/*
 * Checks the pictures ClipMedia gives from a clip: which frame belongs to a time, which way up it
 * is and how large. ffmpeg makes the clips, ClipMedia::open opens them, and frame is asked with a
 * time in seconds and a size to fit within. One opened clip answers several requests in turn, so a
 * request must not depend on where the one before left off.
 */
#include "KorveloCore/Ingest/Cards/ClipMedia.h"

#include "tests/support/TestVideos.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ClipMedia, framesAreTheOnesShownAtTheTimeAskedInAnyOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    // Key frames a second apart, so most times are reached by decoding forward.
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=4", "-c:v", "libx264", "-g", "25", path});
    const std::unique_ptr<ClipMedia> clip = ClipMedia::open(path);
    ASSERT_TRUE(clip);
    // At 25 frames a second a frame is shown for 0.04 s, so the answer is the last frame starting
    // at or before the time asked. 1.5 s falls within frame 37, which starts at 1.48. The clip has
    // 100 frames, so 10 s gives the last, at 3.96.
    const struct
    {
        double asked;
        double shown;
    } cases[] = {
        {0, 0}, {0.04, 0.04}, {0.05, 0.04}, {0.079, 0.04}, {1.5, 1.48}, {1.52, 1.52}, // forward
        {0.2, 0.2},                                                                 // back
        {3.9, 3.88}, {10, 3.96},                                                    // far ahead, past the end
    };
    for (const auto &c : cases) {
        // The bound is larger than the picture, which must keep its own size and not be enlarged.
        const std::optional<ClipMedia::Frame> frame = clip->frame(c.asked, QSize(1600, 1600));
        ASSERT_TRUE(frame) << c.asked;
        EXPECT_NEAR(frame->seconds, c.shown, 1e-6) << c.asked;
        EXPECT_EQ(frame->image.size(), QSize(320, 240)) << c.asked;
    }
}

TEST(ClipMedia, aPictureIsTurnedAsTheClipAsksAndFitsItsBound)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.mov");
    const QString path = dir.filePath("turned.mov");
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=1", "-c:v", "libx264", "-qp", "0", plain});
    // Copying the stream leaves the coded pictures at 320 × 240 and adds just the rotation to the
    // file.
    TestVideos::ffmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", path});
    // ffmpeg turns what it decodes as the clip asks.
    TestVideos::ffmpeg({"-i", path, "-frames:v", "1", dir.filePath("upright.png")});
    const QImage expected = QImage(dir.filePath("upright.png")).convertToFormat(QImage::Format_RGB888);
    // Shows that ffmpeg did turn the picture; otherwise the comparison below would prove nothing.
    ASSERT_EQ(expected.size(), QSize(240, 320));

    const std::unique_ptr<ClipMedia> clip = ClipMedia::open(path);
    ASSERT_TRUE(clip);
    const std::optional<ClipMedia::Frame> upright = clip->frame(0, QSize(1600, 1600));
    ASSERT_TRUE(upright);
    ASSERT_EQ(upright->image.size(), expected.size());
    // Adds up grey differences at every eighth pixel both ways, 30 × 40 = 1200 samples. The mean
    // may reach 7, which leaves room for small differences in colour conversion.
    long difference = 0;
    for (int y = 0; y < expected.height(); y += 8)
        for (int x = 0; x < expected.width(); x += 8)
            difference += std::abs(qGray(upright->image.pixel(x, y)) - qGray(expected.pixel(x, y)));
    EXPECT_LT(difference / ((240 / 8) * (320 / 8)), 8) << "the same way up";

    const std::optional<ClipMedia::Frame> small = clip->frame(0.5, QSize(100, 100));
    ASSERT_TRUE(small);
    // The bound applies to the turned picture: 240 × 320 scaled by 100/320 is 75 × 100.
    EXPECT_EQ(small->image.size(), QSize(75, 100));
}
