#include "Korvelo/Loupe/LoupeView.h"

#include "Korvelo/Loupe/VideoPlayerView.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QMediaPlayer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoWidget>

#include <gtest/gtest.h>

namespace {

// A 160 by 120 H.264 video without an audio track, made by ffmpeg.
QString makeVideo(const QString &path, int seconds = 1)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=160x120:rate=25:duration=%1").arg(seconds), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                  QStringLiteral("-f"), QStringLiteral("mp4"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
    return path;
}

struct VideoLoupe : testing::Test
{
    QTemporaryDir folder;
    QWidget window;
    LoupeView *loupe = new LoupeView(&window);
    QString video;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        video = makeVideo(folder.filePath(QStringLiteral("clip.mp4")));
        window.resize(640, 514);
        loupe->setGeometry(0, 0, 640, 514);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QMediaPlayer *player() const { return loupe->player()->player(); }

    // Shows the file and waits until it is open. Qt 6.4's GStreamer player now and then
    // stalls opening a good file in a fresh process (its demuxer streams before the player
    // has linked it); the user's answer, showing the file again, is the test's too.
    bool showOpened(const QString &file)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            loupe->showVideo(file);
            if (Wait::until([&] { return player()->mediaStatus() == QMediaPlayer::LoadedMedia; },
                            std::chrono::seconds(4)))
                return true;
            loupe->showVideo(std::nullopt);
        }
        return false;
    }

    // Plays until the position moves. On a loaded machine the same player now and then
    // stalls with its pipeline playing and its clock still; pausing and playing again, as
    // the user would, gets it going.
    bool playedOn()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            loupe->togglePlayback();
            if (Wait::until([&] { return player()->position() > 0; }, std::chrono::seconds(5)))
                return true;
            loupe->togglePlayback();
            Wait::until([&] { return player()->playbackState() != QMediaPlayer::PlayingState; }, std::chrono::seconds(2));
        }
        return false;
    }
};

TEST_F(VideoLoupe, ShowingTheSameVideoAgainKeepsItsPosition)
{
    // Long enough that a busy machine can't let it end between playing and pausing: an
    // ended video would start again on the second toggle instead of pausing.
    video = makeVideo(folder.filePath(QStringLiteral("long.mp4")), 30);
    ASSERT_TRUE(showOpened(video));
    ASSERT_NE(loupe->player(), nullptr);
    EXPECT_EQ(loupe->player()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(loupe->player()->picture()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(loupe->player()->geometry(), QRect(0, 0, 640, 480));
    EXPECT_NE(player()->playbackState(), QMediaPlayer::PlayingState); // does not start by itself

    ASSERT_TRUE(playedOn());
    loupe->togglePlayback();
    ASSERT_TRUE(Wait::until([&] { return player()->playbackState() == QMediaPlayer::PausedState; }));
    const qint64 position = player()->position();
    VideoPlayerView *shown = loupe->player();

    loupe->showVideo(video);
    EXPECT_EQ(loupe->player(), shown);
    EXPECT_EQ(player()->position(), position);
    EXPECT_EQ(player()->playbackState(), QMediaPlayer::PausedState);

    loupe->showVideo(std::nullopt);
    EXPECT_EQ(loupe->player(), nullptr);
    EXPECT_FALSE(loupe->showsMedia());
}

TEST_F(VideoLoupe, AVideoPlayedToItsEndStartsAgainFromTheBeginning)
{
    ASSERT_TRUE(showOpened(video));
    // On a busy machine the end-of-stream message can lag far behind the last frame, the
    // player still saying it plays; the position tells that the video ended.
    const auto ended = [&] {
        return player()->mediaStatus() == QMediaPlayer::EndOfMedia
               || (player()->duration() > 0 && player()->position() >= player()->duration());
    };
    ASSERT_TRUE(playedOn());
    ASSERT_TRUE(Wait::until(ended));

    loupe->togglePlayback();
    ASSERT_TRUE(Wait::until([&] {
        return player()->playbackState() == QMediaPlayer::PlayingState && player()->position() < 500;
    }));
    ASSERT_TRUE(Wait::until(ended));
}

TEST_F(VideoLoupe, ACameras360FilePlaysAsAFlatVideo)
{
    const QString insv = folder.filePath(QStringLiteral("VID_20240512_101500_00_007.insv"));
    ASSERT_TRUE(QFile::copy(video, insv));
    ASSERT_TRUE(showOpened(insv));
    EXPECT_GT(player()->duration(), 900);
    EXPECT_TRUE(player()->hasVideo());
}

TEST_F(VideoLoupe, AFileThePlayerCannotOpenShowsNothingAndTogglingIsHarmless)
{
    const QString broken = folder.filePath(QStringLiteral("broken.mp4"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video at all");
    file.close();
    loupe->showVideo(broken);
    ASSERT_TRUE(Wait::until([&] { return player()->mediaStatus() == QMediaPlayer::InvalidMedia; }));
    loupe->togglePlayback();
    EXPECT_FALSE(player()->hasVideo());

    // The next file reuses the player and plays.
    ASSERT_TRUE(showOpened(video));
}

} // namespace
