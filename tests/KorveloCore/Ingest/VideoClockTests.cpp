/*
 * Generated clips that film a running clock are used to check how a camera's clock error is found.
 * The tests go from the start time of a single clip, through the readings taken from its frames,
 * to the offset and hourly drift that find() works out from several clips. The helpers create a
 * real video file, read its facts and then replace the recording time, so the expected offset is
 * known exactly. A positive offset means that the camera is behind the filmed clock.
 */
#include "KorveloCore/Ingest/Cards/VideoClock.h"

#include "tests/support/TestVideos.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime clockStart = QDateTime(QDate(2024, 5, 1), QTime(10, 17, 42), Qt::LocalTime);

// A 25 frames-a-second clip that films the live clock from `shows` on for `clockSeconds`,
// then a grey wall, `seconds` long in all, its camera `offset` seconds behind the clock.
// Its facts are those of a camera that recorded it at the clock's time less the offset.
VideoClock::Clip clockClip(const QString &path, const QDateTime &shows, double offset, int clockSeconds, int seconds)
{
    TestVideos::filmedClock(path, shows, clockSeconds, seconds);
    VideoProject::ClipInfo info = *VideoProject::ClipInfo::read(path);
    // With an offset of 90 a clip showing 10:17:42 is recorded at 10:16:12; the minus sign is what
    // makes find() answer +90.
    info.recorded = shows.addMSecs(qint64(-offset * 1000));
    return {path, info};
}

// A clip that can give no reading but has a recording time, so it takes its place among the others
// and can be searched in vain.
VideoClock::Clip blankClip(const QString &path, const QDateTime &recorded)
{
    TestVideos::plain(path, "gray", QSize(160, 120), 2, 25);
    VideoProject::ClipInfo info = *VideoProject::ClipInfo::read(path);
    info.recorded = recorded;
    return {path, info};
}

} // namespace

TEST(VideoClock, aTimeOfDayTimecodeRefinesTheStartToTheFrame)
{
    const QDateTime recorded(QDate(2024, 5, 1), QTime(10, 0, 4), Qt::LocalTime);
    // The timecode replaces the whole-second recording time when the two are close. 10:00:05:12 at
    // 25 frames a second is 10:00:05 plus 12/25 s, which is 1480 ms after the recorded 10:00:04.
    // Four hours away from it, the timecode is ignored and the recorded time stands.
    const struct
    {
        const char *name;
        std::optional<QString> timecode;
        double fps;
        QDateTime recorded;
        QDateTime start;
    } cases[] = {
        {"time of day", "10:00:05:12", 25, recorded, recorded.addMSecs(1480)},
        {"drop-frame separator", "10:00:05;15", 29.97, recorded, recorded.addMSecs(1500)},
        {"a timecode far from the recording time", "10:00:05:12", 25, recorded.addSecs(4 * 3600), recorded.addSecs(4 * 3600)},
        {"three fields", "10:00:05", 25, recorded, recorded},
        {"five fields", "10:00:05:12:01", 25, recorded, recorded},
        {"four fields, one not a number", "10:xx:05:12", 25, recorded, recorded},
        {"five fields, one not a number", "10:00:05:12:xx", 25, recorded, recorded.addMSecs(1480)},
        {"no timecode", std::nullopt, 25, recorded, recorded},
        {"no rate", "10:00:05:12", 0, recorded, recorded},
    };
    // What counts is how many fields are numbers: exactly four are needed. 10:xx:05:12 leaves
    // three and is refused, while 10:00:05:12:xx leaves four and is used.
    for (const auto &c : cases) {
        VideoProject::ClipInfo info;
        info.timecode = c.timecode;
        info.fps = c.fps;
        info.recorded = c.recorded;
        EXPECT_EQ(VideoClock::clipStart(info), c.start) << c.name;
    }
    EXPECT_FALSE(VideoClock::clipStart(VideoProject::ClipInfo{})) << "no recording time";
}

TEST(VideoClock, aClipFilmingTheClockGivesItsReadingsAndOffset)
{
    QTemporaryDir dir;
    // Eight of the ten seconds show the clock, about 200 frames at 25 a second, so there are far
    // more readable frames than the 60 to 79 readings expected below.
    const VideoClock::Clip clip = clockClip(dir.filePath("C0001.MP4"), clockStart, 90, 8, 10);
    const QList<ClockSync::Shot> shots = VideoClock::readings(clip.path, *clip.info.recorded, 20);
    EXPECT_GE(shots.size(), 60);
    EXPECT_LT(shots.size(), 80) << "the search stops once it has enough";
    QSet<qint64> frames;
    // Each reading carries the camera time of its frame, so a frame read twice would collapse into
    // one entry of the set.
    for (const ClockSync::Shot &shot : shots)
        frames.insert(shot.camera.toMSecsSinceEpoch());
    EXPECT_EQ(frames.size(), shots.size()) << "no frame is read twice";

    const std::optional<VideoClock::Result> found = VideoClock::find({clip});
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->offset, 90, 0.001);
    // The offset is tied to the clip's recording time, not to the time of the first frame that was
    // read.
    EXPECT_EQ(found->at, *clip.info.recorded);
    EXPECT_EQ(found->clip, "C0001.MP4");
    EXPECT_EQ(found->frames, shots.size());
    EXPECT_FALSE(found->driftPerHour);
    // The result has no drift here, so this also covers storing and reading back an absent value.
    EXPECT_EQ(VideoClock::Result::fromJson(found->toJson()), found);
}

TEST(VideoClock, readingsHalfAnHourApartGiveADrift)
{
    QTemporaryDir dir;
    const VideoClock::Clip early = clockClip(dir.filePath("A.MP4"), clockStart, 90, 2, 2);
    // The recording times are what must lie 1800 seconds apart. This clip is recorded at 1802 - 92
    // = 1710 s after clockStart and the early one 90 s before it, so the extra 2 makes up for the
    // larger offset. The offset grows by 2 s in half an hour, a drift of 4 s an hour.
    const VideoClock::Clip late = clockClip(dir.filePath("B.MP4"), clockStart.addSecs(1800 + 2), 92, 2, 2);
    VideoClock::Clip tooSoon = late;
    // One second less between the clips, 1799, falls just short of what a drift needs.
    tooSoon.info.recorded = tooSoon.info.recorded->addSecs(-1);

    // The later clip is passed first, to show that the recording time and not the list order
    // decides which one leads.
    const std::optional<VideoClock::Result> drifting = VideoClock::find({late, early});
    ASSERT_TRUE(drifting);
    EXPECT_EQ(drifting->clip, "A.MP4") << "the earliest clip leads";
    EXPECT_NEAR(drifting->offset, 90, 0.001);
    ASSERT_TRUE(drifting->driftPerHour);
    EXPECT_NEAR(*drifting->driftPerHour, 4, 0.001);

    const std::optional<VideoClock::Result> close = VideoClock::find({early, tooSoon});
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->driftPerHour) << "1799 seconds apart";
}

TEST(VideoClock, ofSixClipsTheFirstTwoAndLastTwoAreSearched)
{
    QTemporaryDir dir;
    const VideoClock::Clip clock = clockClip(dir.filePath("clock.mp4"), clockStart, 30, 2, 2);
    QList<VideoClock::Clip> clips;
    for (int n = 1; n <= 6; ++n) {
        const QString path = dir.filePath(QStringLiteral("%1.mp4").arg(n));
        if (n == 3 || n == 5) {
            // One filmed clock is copied for both clips, so path and file name have to be changed
            // in the copied facts as well.
            ASSERT_TRUE(QFile::copy(clock.path, path));
            VideoClock::Clip copy = clock;
            copy.path = path;
            copy.info.file = QStringLiteral("%1.mp4").arg(n);
            // The third clip's clock would come first, were it searched.
            copy.info.recorded = clock.info.recorded->addSecs(n == 3 ? -600 : 0);
            clips.append(copy);
        } else {
            clips.append(blankClip(path, clock.info.recorded->addSecs(n)));
        }
    }
    // The choice goes by the order of the list. By recording time the third and fifth clips would
    // come first, and the names would be different.
    QStringList names;
    for (const VideoClock::Clip &clip : VideoClock::searched(clips))
        names.append(clip.info.file);
    EXPECT_EQ(names, QStringList({"1.mp4", "2.mp4", "5.mp4", "6.mp4"}));
    // With four clips the first two and the last two are all of them, and none may be listed
    // twice.
    EXPECT_EQ(VideoClock::searched(clips.mid(0, 4)).size(), 4);

    const std::optional<VideoClock::Result> found = VideoClock::find(clips);
    ASSERT_TRUE(found);
    // The fifth is the only searched clip with a clock, so it leads although blank clips were
    // searched too.
    EXPECT_EQ(found->clip, "5.mp4");
    EXPECT_FALSE(VideoClock::find(clips.mid(0, 2))) << "no clock in the blank clips";
}
