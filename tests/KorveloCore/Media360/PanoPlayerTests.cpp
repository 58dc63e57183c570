#include "KorveloCore/Media360/PanoPlayer.h"

#include "KorveloCore/Media360/MediaFile.h"
#include "tests/support/TestVideos.h"
#include "tests/support/Wait.h"

#include <QColor>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

namespace {

// A colour's name when a picture's middle is clearly it.
QString colourOf(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("none");
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    const auto high = [](int v) { return v > 160; };
    const auto low = [](int v) { return v < 90; };
    if (high(c.red()) && low(c.green()) && low(c.blue()))
        return QStringLiteral("red");
    if (low(c.red()) && high(c.green()) && low(c.blue()))
        return QStringLiteral("green");
    if (low(c.red()) && low(c.green()) && high(c.blue()))
        return QStringLiteral("blue");
    if (high(c.red()) && high(c.green()) && low(c.blue()))
        return QStringLiteral("yellow");
    return QStringLiteral("other");
}

// One second of a colour, then one of another.
QString twoSeconds(const QString &first, const QString &second)
{
    return QStringLiteral("color=c=%1:s=64x32:r=10:d=2,drawbox=x=0:y=0:w=64:h=32:color=%2:t=fill:enable='gte(t,1)'").arg(first, second);
}

struct PanoPlayerTest : testing::Test
{
    QTemporaryDir dir;
    QString path = dir.filePath("lenses.mp4");
    QList<PanoRig::Source> sources{PanoRig::Source::trackOf(path, 0), PanoRig::Source::trackOf(path, 1)};

    void SetUp() override { TestVideos::tracks(path, {twoSeconds("red", "lime"), twoSeconds("blue", "yellow")}); }

    static bool opened(PanoPlayer &player)
    {
        return Wait::until([&] { return player.isOpen() && player.shown(0).serial > 0 && player.shown(1).serial > 0; });
    }
};

} // namespace

TEST_F(PanoPlayerTest, FilesReadForwardPictureByPicture)
{
    const auto counts = std::async(std::launch::async, [&] {
        const std::unique_ptr<MediaFile> file = MediaFile::open(path);
        QList<int> perTrack{0, 0};
        QList<double> last{-1, -1};
        bool ordered = true;
        while (const std::optional<MediaFile::Picture> picture = file->nextPicture({0, 1})) {
            ++perTrack[picture->track];
            ordered = ordered && picture->seconds > last[picture->track];
            last[picture->track] = picture->seconds;
        }
        // After a rewind the reading starts again at or before the time asked.
        file->rewind(1.5);
        const std::optional<MediaFile::Picture> again = file->nextPicture({1});
        return std::make_tuple(perTrack, ordered, again ? again->seconds : -1.0, again ? again->track : -1);
    }).get();
    EXPECT_EQ(std::get<0>(counts), (QList<int>{20, 20}));
    EXPECT_TRUE(std::get<1>(counts));
    EXPECT_GE(std::get<2>(counts), 0.0);
    EXPECT_LE(std::get<2>(counts), 1.5);
    EXPECT_EQ(std::get<3>(counts), 1);
}

TEST_F(PanoPlayerTest, OpensPausedAtTheStartWithBothPictures)
{
    PanoPlayer player;
    QSignalSpy openings(&player, &PanoPlayer::opened);
    player.open(sources, QSize(4096, 4096));
    ASSERT_TRUE(opened(player));
    EXPECT_EQ(openings.count(), 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), 0);
    EXPECT_NEAR(player.duration(), 2.0, 0.05);
    EXPECT_EQ(colourOf(player.shown(0).image), "red");
    EXPECT_EQ(colourOf(player.shown(1).image), "blue");

    // A seek while paused shows both tracks at the new time, still paused.
    player.seek(1.5);
    ASSERT_TRUE(Wait::until([&] { return colourOf(player.shown(0).image) == "green" && colourOf(player.shown(1).image) == "yellow"; }));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.position(), 1.5);
}

TEST_F(PanoPlayerTest, PlaysBothTracksInStepToTheEnd)
{
    PanoPlayer player;
    QSignalSpy ended(&player, &PanoPlayer::ended);
    player.open(sources, QSize());
    ASSERT_TRUE(opened(player));
    player.play();
    EXPECT_TRUE(player.isPlaying());
    // Past one second both lenses show their second colour together.
    ASSERT_TRUE(Wait::until([&] { return colourOf(player.shown(0).image) == "green"; }));
    ASSERT_TRUE(Wait::until([&] { return colourOf(player.shown(1).image) == "yellow"; }));
    ASSERT_TRUE(Wait::until([&] { return ended.count() == 1; }));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.position(), player.duration());

    // Paused, the clock stands still.
    player.seek(0.5);
    player.play();
    ASSERT_TRUE(Wait::until([&] { return player.position() > 0.6; }));
    player.pause();
    const double stopped = player.position();
    Wait::until([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(player.position(), stopped);
}

TEST_F(PanoPlayerTest, SourcesThatCantBeReadFail)
{
    const QList<QList<PanoRig::Source>> rows = {
        {PanoRig::Source::trackOf(path, 0), PanoRig::Source::trackOf(path, 5)},
        {PanoRig::Source::file(dir.filePath("gone.mp4"))},
        {},
    };
    for (const QList<PanoRig::Source> &row : rows) {
        PanoPlayer player;
        QSignalSpy failed(&player, &PanoPlayer::failed);
        player.open(row, QSize());
        ASSERT_TRUE(Wait::until([&] { return failed.count() == 1; }));
        EXPECT_FALSE(player.isOpen());
        player.play();
        EXPECT_FALSE(player.isPlaying());
    }
}

TEST_F(PanoPlayerTest, PlayerGoneWhileOpeningOrPlaying)
{
    // Nothing the worker still finds reaches a player that is gone.
    for (int i = 0; i < 5; ++i) {
        auto player = std::make_unique<PanoPlayer>();
        player->open(sources, QSize());
        if (i % 2) {
            ASSERT_TRUE(opened(*player));
            player->play();
        }
        player.reset();
    }
    Wait::until([] { return false; }, std::chrono::milliseconds(100));
}
