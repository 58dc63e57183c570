#include "KorveloCore/Ingest/Cards/ClipMedia.h"
#include "KorveloCore/Media360/MediaFile.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>
#include <mutex>

namespace {

bool ffmpegLoaded()
{
    return TestFiles::contents(QStringLiteral("/proc/self/maps")).contains("libavformat");
}

struct FFmpegLogLine
{
    QString category;
    QString message;
};

std::mutex ffmpegLogLinesLock;
QList<FFmpegLogLine> ffmpegLogLines;

void keepFFmpegLogLine(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    std::scoped_lock lock(ffmpegLogLinesLock);
    ffmpegLogLines.append({QString::fromLatin1(context.category), message});
}

// What reaches the log while a clip is opened (on a thread of its own, as the readers do)
// under the logging rules given.
QList<FFmpegLogLine> loggedWhileOpening(const QString &clip, const QString &rules)
{
    ffmpegLogLines.clear();
    QLoggingCategory::setFilterRules(rules);
    const QtMessageHandler previous = qInstallMessageHandler(keepFFmpegLogLine);
    std::async(std::launch::async, [&] { return MediaFile::open(clip) != nullptr; }).get();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    std::scoped_lock lock(ffmpegLogLinesLock);
    return ffmpegLogLines;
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

// A clip cut short makes FFmpeg complain; its complaints reach the log only when their own
// category is turned on, never with the media module's category alone.
TEST(MediaModule, FFmpegComplaintsReachTheLogOnlyWhenTheirCategoryIsOn)
{
    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.mp4");
    TestVideos::plain(whole, "green", {64, 48}, 1);
    const QString cut = dir.filePath("cut.mp4");
    const QByteArray clip = TestFiles::contents(whole);
    TestFiles::put(cut, clip.first(clip.size() / 2));

    const struct
    {
        const char *name;
        QString rules;
        bool logged;
    } rows[] = {
        {"default", QString(), false},
        {"media-module-on", QStringLiteral("korvelo.media.warning=true"), false},
        {"ffmpeg-on", QStringLiteral("korvelo.media.ffmpeg.warning=true"), true},
    };
    for (const auto &row : rows) {
        const QList<FFmpegLogLine> lines = loggedWhileOpening(cut, row.rules);
        const qsizetype fromFFmpeg = std::count_if(lines.cbegin(), lines.cend(), [](const FFmpegLogLine &line) {
            return line.category == QLatin1String("korvelo.media.ffmpeg");
        });
        EXPECT_EQ(fromFFmpeg > 0, row.logged) << row.name;
        if (!row.logged) {
            EXPECT_TRUE(lines.isEmpty()) << row.name << ": " << lines.value(0).category.toStdString() << " "
                                         << lines.value(0).message.toStdString();
        }
    }
}
