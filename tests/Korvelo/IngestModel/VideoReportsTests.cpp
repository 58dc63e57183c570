/*
 * Writes the reports for clips copied with the real verified copy and checks what the documents
 * say. The fixture collects each copy in a plan, hashes the sources as the ingest would, and hands
 * both to VideoReports::write. Tests that report twice clear the plan in between, because one plan
 * stands for one run while the roll folder and its older documents remain. The last tests need no
 * files: they check how a clock reading is turned into a true start time and into a sentence.
 */
#include "Korvelo/IngestModel/Video/VideoReports.h"

#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopyFaults.h"
#include "KorveloCore/VerifiedCopy/XXH64.h"
#include "tests/support/ChosenFolder.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString rollFolder = QStringLiteral("Video/2025-06-14/Ann/A-Cam (Camera)/A001");
// Also passed to the reports as a fixed time, so no document depends on when the test runs.
const QDateTime recordedAt(QDate(2025, 6, 14), QTime(10, 0), Qt::UTC);

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every document the reports left on a drive, each file's text after its name.
QString documents(const QString &root)
{
    QString all;
    QDirIterator walk(root, {"*.mhl", "*.html", "*.json", "*.fcpxml"}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = walk.next();
        // Each name ends its line, so a test can count the documents of one kind by looking for
        // the suffix and a line break.
        all += file + "\n" + QString::fromUtf8(contents(file)) + "\n";
    }
    return all;
}

class VideoReportsWrite : public testing::Test
{
protected:
    QString path(const QString &relative) const { return QDir(m_temp.path()).filePath(relative); }

    // A one-second clip on the card whose metadata gives its recording time.
    SourceFile cardClip(const QString &name, int minute)
    {
        const QString file = path("card/" + name);
        QDir().mkpath(path("card"));
        // Filmed for zero seconds, the clock is not in the picture; minute moves just the
        // recording time in the metadata, so clips get different places in the timeline.
        TestVideos::filmedClock(file, recordedAt, 0, 1, recordedAt.addSecs(minute * 60));
        const QFileInfo info(file);
        return SourceFile{file, info.size(), info.lastModified(), info.lastModified()};
    }

    // Copies the clip into the roll on the primary as the ingest does, its XXH64 noted
    // once the copy is verified; false when the copy failed.
    bool copy(const SourceFile &clip, const QString &primary)
    {
        const QString target = QDir(primary).filePath(rollFolder + "/" + QFileInfo(clip.url).fileName());
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Planned before it is copied, so a clip whose copy fails stays in the plan, and the
        // reports have to notice by themselves that it is not there.
        m_plan.copies.append({clip, rollFolder + "/" + QFileInfo(clip.url).fileName()});
        try {
            VerifiedCopy::copy(clip.url, {target});
            return true;
        } catch (const VerifiedCopy::Failure &) {
            return false;
        }
    }

    // The snapshot as the copies computed it while reading the card.
    QHash<QString, quint64> hashes(quint64 changed = 0) const
    {
        // A value other than 0 replaces the hash of each file, so a test can tell entries of this
        // run from those of an earlier one. With 0 the real hash of the source is taken.
        QHash<QString, quint64> hashes;
        for (const PlannedCopy &copy : m_plan.copies)
            hashes.insert(copy.name, changed ? changed : XXH64::hash(contents(copy.source.url)));
        return hashes;
    }

    VideoReports::Output write(const QString &primary, quint64 changed = 0)
    {
        m_plan.root = path("card");
        return VideoReports::write({m_plan}, hashes(changed), chosenFolder(primary), std::nullopt, recordedAt);
    }

    QTemporaryDir m_temp;
    // Grows with each call of copy, also a failed one, until a test clears it.
    SourcePlan m_plan;
};

} // namespace

TEST_F(VideoReportsWrite, aCopyWhoseReadBackFailedIsInNoDocument)
{
    const SourceFile good = cardClip("GOOD.MP4", 0);
    const SourceFile bad = cardClip("BAD.MP4", 5);
    QDir().mkpath(path("P"));
    ASSERT_TRUE(copy(good, path("P")));
    {
        // The medium gives back other bytes than were written: the copy is refused.
        VerifiedCopyFaults::Scope flip({.beforeReadBack = [](const QString &temporary) {
            QFile file(temporary);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Overwrites the first byte and leaves the length alone, so the size gives nothing
            // away and the contents have to be compared.
            file.write("x");
        }});
        ASSERT_FALSE(copy(bad, path("P")));
    }

    // The plan and the hashes still name BAD.MP4 here. One file and one clip in the result show
    // that the copy on the drive decides.
    const VideoReports::Output output = write(path("P"));
    ASSERT_EQ(output.rolls.size(), 1);
    EXPECT_EQ(output.rolls[0].files, 1);
    EXPECT_EQ(output.rolls[0].clips, 1);
    const QString all = documents(path("P"));
    EXPECT_EQ(all.count(".mhl\n"), 1);
    EXPECT_EQ(all.count(".html\n"), 1);
    EXPECT_EQ(all.count(".json\n"), 1);
    EXPECT_EQ(all.count(".fcpxml\n"), 1);
    EXPECT_TRUE(all.contains("GOOD.MP4"));
    EXPECT_FALSE(all.contains("BAD.MP4")) << all.toStdString();
}

TEST_F(VideoReportsWrite, aRollReportedAgainKeepsWhatItsFolderStillHoldsAndThisRunsEntriesWin)
{
    const SourceFile first = cardClip("C0001.MP4", 0);
    const SourceFile gone = cardClip("C0002.MP4", 2);
    ASSERT_TRUE(copy(first, path("P")));
    ASSERT_TRUE(copy(gone, path("P")));
    write(path("P"));
    ASSERT_TRUE(QFile::remove(path("P/" + rollFolder + "/C0002.MP4")));

    // Again with a new clip, and the first one copied anew with another value.
    m_plan.copies.clear();
    const SourceFile added = cardClip("C0003.MP4", 4);
    ASSERT_TRUE(copy(added, path("P")));
    ASSERT_TRUE(QFile::remove(path("P/" + rollFolder + "/C0001.MP4")));
    ASSERT_TRUE(copy(first, path("P")));
    // The first run noted the real hash of C0001. With this made-up value for the second run, a
    // leftover entry would show at once.
    const VideoReports::Output output = write(path("P"), 0xabcdef);

    const QList<VideoProject::HashedFile> listed =
        VideoProject::mhlFiles(QString::fromUtf8(contents(path("P/" + rollFolder + "/A001.mhl"))));
    QStringList names;
    for (const VideoProject::HashedFile &file : listed) {
        names.append(file.path);
        EXPECT_EQ(file.xxh64, 0xabcdefu) << "this run's value wins: " << file.path.toStdString();
    }
    names.sort();
    EXPECT_EQ(names.join(' ').toStdString(), "C0001.MP4 C0003.MP4") << "a file no longer in the folder is dropped";
    ASSERT_EQ(output.rolls.size(), 1);
    EXPECT_EQ(output.rolls[0].files, 2) << "the files of this run";
    EXPECT_EQ(output.rolls[0].clips, 2);
    const QString record = QString::fromUtf8(contents(path("P/Video/Reports/Data/2025-06-14 Ann A001.json")));
    EXPECT_TRUE(record.contains("C0001.MP4") && record.contains("C0003.MP4") && !record.contains("C0002.MP4"))
        << record.toStdString();

    // A run after that copies one clip more: the day's timeline keeps the roll's earlier clips.
    m_plan.copies.clear();
    const SourceFile late = cardClip("C0004.MP4", 6);
    ASSERT_TRUE(copy(late, path("P")));
    // Only C0004 is in this plan, so C0001 and C0003 have to come from what earlier runs left.
    write(path("P"));
    const QString timeline = QString::fromUtf8(contents(path("P/Video/Reports/2025-06-14 sync timeline.fcpxml")));
    for (const char *clip : {"A001 C0001.MP4", "A001 C0003.MP4", "A001 C0004.MP4"})
        EXPECT_TRUE(timeline.contains(clip)) << clip << "\n" << timeline.toStdString();
}

TEST(VideoReportsTrueStart, theShiftIsAppliedOnTheLocalWallClock)
{
    const ScopedTimeZone zone("Europe/Berlin");
    // Made after the zone is set, since it takes the system's zone at that moment.
    const QDateTime camera(QDate(2025, 3, 29), QTime(23, 0), QTimeZone::systemTimeZone());
    struct Case
    {
        const char *name;
        VideoClock::Result clock;
        QDateTime start;
        QDateTime expected;
    };
    // Berlin skips from 02:00 to 03:00 on 30 March 2025. Six hours added to 23:00 on the wall
    // clock give 05:00, where six elapsed hours would give 06:00. A negative offset moves the
    // start back, here to 22:59. In the third case the reading was at 22:00 with an offset of 10
    // s; one hour later the drift has added 3.6 s, so 13.6 s or 13600 ms are applied.
    const Case cases[] = {
        {"slow by six hours across the change to summer time", {6 * 3600.0, camera, "A", 10, std::nullopt}, camera,
         QDateTime(QDate(2025, 3, 30), QTime(5, 0), QTimeZone::systemTimeZone())},
        {"fast by a minute", {-60, camera, "A", 10, std::nullopt}, camera, camera.addSecs(-60)},
        {"an hour after the reading, drifting 3.6 s an hour", {10, camera.addSecs(-3600), "A", 10, 3.6}, camera,
         camera.addMSecs(13600)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VideoReports::trueStart(c.clock, c.start), c.expected) << c.name;
}

TEST(VideoReportsTrueStart, theClockSentenceGivesTheDriftOnlyWhenKnown)
{
    const QDateTime at(QDate(2025, 6, 14), QTime(10, 0), Qt::UTC);
    // Drift is the change of the offset per hour. A negative one means that the camera's lag
    // shrinks, so it gains, and the number is given without its sign. Zero is a known drift and is
    // still mentioned; only a missing value leaves that part out.
    const std::pair<std::optional<double>, const char *> cases[] = {
        {-0.4, " (Camera Clock filmed in C0001.MP4, 12 frames read); gains 0.40 s an hour. True times below."},
        {0.0, " (Camera Clock filmed in C0001.MP4, 12 frames read); falls behind 0.00 s an hour. True times below."},
        {std::nullopt, " (Camera Clock filmed in C0001.MP4, 12 frames read). True times below."},
    };
    for (const auto &[drift, tail] : cases) {
        const VideoClock::Result clock{125, at, "C0001.MP4", 12, drift};
        // The opening comes from ClockSync::describe itself, so this test is about the tail alone.
        EXPECT_EQ(VideoReports::clockSentence(clock), ClockSync::describe(125) + tail);
    }
}
