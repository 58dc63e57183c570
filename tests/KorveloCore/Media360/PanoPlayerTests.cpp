#include "KorveloCore/Media360/PanoPlayer.h"

#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/SoundOutput.h"
#include "tests/support/TestSoundServer.h"
#include "tests/support/TestVideos.h"
#include "tests/support/Wait.h"

#include <QColor>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <mutex>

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

namespace {

// What a sound output the test drives was given and has played.
struct Heard
{
    std::mutex mutex;
    std::optional<MediaFile::SoundFormat> format;
    QByteArray taken; // since the last restart
    double played = 0;
    int restarts = 0;
    bool paused = false;
    bool broken = false;
};

// A sound output that takes every sample, and has played what the test says.
class TestSoundOutput : public SoundOutput
{
public:
    explicit TestSoundOutput(std::shared_ptr<Heard> heard)
        : m_heard(std::move(heard))
    {
    }
    qsizetype write(QByteArrayView samples) override
    {
        std::lock_guard guard(m_heard->mutex);
        m_heard->taken += samples;
        return samples.size();
    }
    double played() override
    {
        std::lock_guard guard(m_heard->mutex);
        return m_heard->played;
    }
    void pause() override { set(&Heard::paused, true); }
    void resume() override { set(&Heard::paused, false); }
    void restart() override
    {
        std::lock_guard guard(m_heard->mutex);
        m_heard->taken.clear();
        m_heard->played = 0;
        ++m_heard->restarts;
    }
    bool failed() override
    {
        std::lock_guard guard(m_heard->mutex);
        return m_heard->broken;
    }

private:
    void set(bool Heard::*field, bool value)
    {
        std::lock_guard guard(m_heard->mutex);
        (*m_heard).*field = value;
    }
    std::shared_ptr<Heard> m_heard;
};

// Two lenses, and a mono tone for the first second, then silence.
struct PanoSoundTest : PanoPlayerTest
{
    static constexpr int rate = 48000;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    PanoPlayer player{nullptr, [heard = heard](const MediaFile::SoundFormat &format) {
                          heard->format = format;
                          return std::make_unique<TestSoundOutput>(heard);
                      }};

    void SetUp() override
    {
        TestVideos::tracks(path, {twoSeconds("red", "lime"), twoSeconds("blue", "yellow")},
                           QStringLiteral("aevalsrc=exprs='if(lt(t,1),0.5*sin(2*PI*440*t),0)':s=%1:d=2").arg(rate));
    }

    double takenSeconds()
    {
        std::lock_guard guard(heard->mutex);
        return double(heard->taken.size()) / (rate * sizeof(float));
    }
    bool paused()
    {
        std::lock_guard guard(heard->mutex);
        return heard->paused;
    }
    int restarts()
    {
        std::lock_guard guard(heard->mutex);
        return heard->restarts;
    }
    // The output plays on to `seconds` once it has been given that much.
    bool hear(double seconds)
    {
        if (!Wait::until([&] { return takenSeconds() >= seconds + 0.02; }))
            return false;
        std::lock_guard guard(heard->mutex);
        heard->played = seconds;
        return true;
    }
    // The loudness of the sound given since the last restart, over its first `seconds`.
    double loudness(double seconds)
    {
        std::lock_guard guard(heard->mutex);
        const auto *values = reinterpret_cast<const float *>(heard->taken.constData());
        const qsizetype count = std::min<qsizetype>(qsizetype(seconds * rate), heard->taken.size() / qsizetype(sizeof(float)));
        double sum = 0;
        for (qsizetype i = 0; i < count; ++i)
            sum += values[i] * values[i];
        return count > 0 ? std::sqrt(sum / double(count)) : 0;
    }
};

} // namespace

// Playing, the clock is the position the sound output has played, not the wall clock: the
// pictures wait for the sound, and go on with it.
TEST_F(PanoSoundTest, ClockFollowsTheSoundPlayed)
{
    QSignalSpy ended(&player, &PanoPlayer::ended);
    player.open(sources, QSize());
    ASSERT_TRUE(opened(player));
    EXPECT_EQ(heard->format, (MediaFile::SoundFormat{rate, 1}));
    EXPECT_TRUE(paused());
    player.play();
    ASSERT_TRUE(Wait::until([&] { return !paused(); }));

    // The sound stands at 0.3 s for longer than a second of the wall clock.
    ASSERT_TRUE(hear(0.3));
    Wait::until([] { return false; }, std::chrono::milliseconds(1200));
    EXPECT_LT(player.position(), 0.6);
    EXPECT_EQ(colourOf(player.shown(0).image), "red");

    // The output plays on, and the pictures with it.
    ASSERT_TRUE(hear(0.75));
    ASSERT_TRUE(hear(1.2));
    ASSERT_TRUE(Wait::until([&] { return colourOf(player.shown(0).image) == "green" && colourOf(player.shown(1).image) == "yellow"; }));
    EXPECT_GE(player.position(), 1.2);
    EXPECT_TRUE(player.isPlaying());

    // Once the output has played all it was given, the end of the recording comes.
    ASSERT_TRUE(hear(1.65));
    ASSERT_TRUE(Wait::until([&] { return takenSeconds() > 1.95; }));
    {
        std::lock_guard guard(heard->mutex);
        heard->played = double(heard->taken.size()) / (rate * sizeof(float));
    }
    ASSERT_TRUE(Wait::until([&] { return ended.count() == 1; }));
    EXPECT_TRUE(Wait::until([&] { return paused(); }));
}

// Pausing pauses the output; a seek starts the output again with the sound of the time
// sought; an output that breaks hands the clock to the wall clock.
TEST_F(PanoSoundTest, PauseSeekAndABrokenOutput)
{
    player.open(sources, QSize());
    ASSERT_TRUE(opened(player));
    player.play();
    ASSERT_TRUE(Wait::until([&] { return !paused(); }));
    player.pause();
    ASSERT_TRUE(Wait::until([&] { return paused(); }));

    // Into the silent second, then back into the tone: the output gets what is heard there.
    const int before = restarts();
    player.seek(1.5);
    ASSERT_TRUE(Wait::until([&] { return restarts() > before && takenSeconds() >= 0.2; }));
    EXPECT_LT(loudness(0.2), 0.01);
    player.seek(0.2);
    ASSERT_TRUE(Wait::until([&] { return restarts() > before + 1 && takenSeconds() >= 0.2; }));
    EXPECT_GT(loudness(0.2), 0.2);
    EXPECT_TRUE(paused());

    // The output stands still at the start and breaks: the wall clock carries on.
    player.play();
    {
        std::lock_guard guard(heard->mutex);
        heard->broken = true;
    }
    ASSERT_TRUE(Wait::until([&] { return player.position() > 0.8; }));
}

// The computer's own sound output, here a sound server of the test's own: it takes
// samples, plays them in real time, and counts again from 0 after a restart.
TEST(SoundOutput, PlaysOnTheComputersOutput)
{
    TestSoundServer server;
    ASSERT_TRUE(server.isRunning()) << server.reason().toStdString();
    const std::unique_ptr<SoundOutput> output = SoundOutput::open({48000, 2});
    ASSERT_TRUE(output);
    EXPECT_FALSE(output->failed());
    // Half a second of silence, fed as the output makes room.
    QByteArray silence(48000 / 2 * 8, '\0');
    ASSERT_TRUE(Wait::until([&] {
        silence.remove(0, output->write(silence));
        return silence.isEmpty();
    }));
    ASSERT_TRUE(Wait::until([&] { return output->played() > 0.1; }));
    EXPECT_LE(output->played(), 0.6);
    output->restart();
    EXPECT_LT(output->played(), 0.05);
    EXPECT_FALSE(output->failed());
}

// A recording with sound plays on the computer's output to its end, its pictures in step.
TEST_F(PanoPlayerTest, PlaysWithSoundToTheEnd)
{
    TestSoundServer server;
    ASSERT_TRUE(server.isRunning()) << server.reason().toStdString();
    TestVideos::tracks(path, {twoSeconds("red", "lime"), twoSeconds("blue", "yellow")}, QStringLiteral("sine=frequency=440:d=2"));
    PanoPlayer player;
    QSignalSpy ended(&player, &PanoPlayer::ended);
    player.open(sources, QSize());
    ASSERT_TRUE(opened(player));
    player.play();
    ASSERT_TRUE(Wait::until([&] { return colourOf(player.shown(0).image) == "green" && colourOf(player.shown(1).image) == "yellow"; }));
    ASSERT_TRUE(Wait::until([&] { return ended.count() == 1; }));
    EXPECT_DOUBLE_EQ(player.position(), player.duration());
}
