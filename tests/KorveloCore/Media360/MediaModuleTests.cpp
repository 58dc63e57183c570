#include "KorveloCore/Ingest/ClipMedia.h"
#include "KorveloCore/Media360/MediaFile.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

namespace {

bool ffmpegLoaded()
{
    return TestFiles::contents(QStringLiteral("/proc/self/maps")).contains("libavformat");
}

} // namespace

// A launch that shows no video never loads FFmpeg; the first open of a clip does, and both
// readers then work from the one module.
TEST(MediaModule, FFmpegLoadsWithTheFirstVideoOnly)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    TestVideos::plain(clip, "green", {64, 48}, 1);
    EXPECT_FALSE(ffmpegLoaded());

    const auto [tracks, video] = std::async(std::launch::async, [&] {
        const std::unique_ptr<MediaFile> file = MediaFile::open(clip);
        const std::unique_ptr<ClipMedia> media = ClipMedia::open(clip);
        return std::pair(file ? file->videoTracks().size() : -1, media ? media->video() : std::nullopt);
    }).get();
    EXPECT_TRUE(ffmpegLoaded());
    EXPECT_EQ(tracks, 1);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->size, QSize(64, 48));
}
