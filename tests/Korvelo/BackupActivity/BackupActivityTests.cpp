/*
 * Tests the backup feed without a queue or a drive: jobs are plain values with made-up paths, and
 * nothing is copied. The first tests check the steps that keep no state: naming a job's group,
 * reading the quiet scale and wording a row. The rest drive a feed through added, finished,
 * dropped and sweep, passing sweep a future time instead of waiting. Their jobs lie outside every
 * project, so they are logged under the empty project key.
 */
#include "Korvelo/BackupActivity/BackupActivity.h"

#include "Korvelo/BackupActivity/BackupLog.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Desktop/Notifications.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using Kind = BackupActivity::Kind;

// As long as a SHA-256 in hex. These tests need a hash to be there, not to be right.
const QString hashText = QString(64, u'a');

// The backup path ends in a slash and the project folder doesn't, so matching a target to its
// project has to cope with the slash. The number of days decides whether labels keep the day's
// folder.
Project gardenParty(qint64 days = 1)
{
    Project project;
    project.name = QStringLiteral("Garden Party");
    project.folder = QStringLiteral("/Volumes/Work/Garden Party");
    project.backupPath = QStringLiteral("/Volumes/Backup/Garden Party/");
    project.rawsAndFinals = true;
    project.days = days;
    return project;
}

// The source is the same for every job, as grouping goes by the target. Without a hash, the size
// tells a small change from a large file.
BackupJob job(const QString &target, bool hashed = true, qint64 size = 25'000'000)
{
    return BackupJob(QStringLiteral("/src/x"), target, hashed ? std::optional(hashText) : std::nullopt, std::nullopt, size);
}

// Two steps, as in the feed's interface: the target's folder is first placed in a project, then
// the job is described from that place. The place is found from the folder alone, without the
// file's name.
BackupActivity::Description describe(const BackupJob &job, const QList<Project> &projects)
{
    return BackupActivity::describe(job, BackupActivity::place(QFileInfo(job.target).path(), projects));
}

TEST(BackupActivityDescribe, GroupsByProjectKindAndFolder)
{
    Project twoDays = gardenParty(2);
    Project wedding = gardenParty();
    wedding.wedding = true;
    Project photographerFirst = gardenParty(2);
    photographerFirst.photographerFirst = true;
    Project planned = gardenParty(2);
    planned.folderPlan = FolderPlan{};
    // A colon in the plan's name stands as a hyphen in the folder on disk, so the case below uses
    // "Camera- Originals" and must still find the plan's parent.
    planned.folderPlan->parent = QStringLiteral("Camera: Originals");
    const QString backup = QStringLiteral("/Volumes/Backup/Garden Party/");
    struct Case
    {
        const char *name;
        Project project;
        BackupJob job;
        Kind kind;
        QString label;
    };
    // The top folder is dropped and the next levels make the label: one for a wedding, three with
    // the photographer first, otherwise two. So "RAWS/Day 1/Canon R5/Card 2" gives "Day 1 › Canon
    // R5", and a one-day project drops "Day 1" as well. Without a hash, 4,999,999 bytes is a
    // change and 5,000,000 a Lightroom file, but a Selects folder decides the kind before that.
    // Outside every project the last folder is the label, or "Project" if that is only a day.
    const QList<Case> cases = {
        {"one-day-drops-its-day", gardenParty(), job(backup + "RAWS/Day 1/Canon R5/IMG_0001.CR3"), Kind::Photos,
         QStringLiteral("Canon R5")},
        {"two-days-keep-it", twoDays, job(backup + "RAWS/Day 1/Canon R5/IMG_0001.CR3"), Kind::Photos,
         QStringLiteral("Day 1 \u203A Canon R5")},
        {"two-levels-only", twoDays, job(backup + "RAWS/Day 1/Canon R5/Card 2/IMG_0001.CR3"), Kind::Photos,
         QStringLiteral("Day 1 \u203A Canon R5")},
        {"wedding-one-level", wedding, job(backup + "RAWS/Ceremony/Canon R5/IMG_0001.CR3"), Kind::Photos,
         QStringLiteral("Ceremony")},
        {"photographer-first-three", photographerFirst, job(backup + "RAWS/Ann/Day 1/R5/Card 1/A.CR3"), Kind::Photos,
         QStringLiteral("Ann \u203A Day 1 \u203A R5")},
        {"plan-parent-cleaned", planned, job(backup + "Camera- Originals/Day 2/R5/A.CR3"), Kind::Photos,
         QStringLiteral("Day 2 \u203A R5")},
        {"at-the-root-is-the-project", gardenParty(), job(backup + "A.CR3"), Kind::Photos, QStringLiteral("Garden Party")},
        {"small-hashless-is-a-change", gardenParty(), job(backup + "RAWS/Day 1/R5/A.XMP", false, 4'999'999), Kind::Changes,
         QStringLiteral("Ratings and labels")},
        {"large-hashless-is-lightroom", gardenParty(), job(backup + "Catalog/Garden.lrcat", false, 5'000'000),
         Kind::Lightroom, QStringLiteral("Lightroom files in Catalog")},
        {"large-hashless-in-selects", gardenParty(), job(backup + "Selects/Ann/A.JPG", false, 5'000'000), Kind::Selects,
         QStringLiteral("Selects")},
        {"hashed-in-selects", twoDays, job(backup + "RAWS/Day 1/Selects/A.JPG"), Kind::Selects,
         QStringLiteral("Day 1 \u203A Selects")},
        {"outside-every-project", gardenParty(), job("/Volumes/Other/Shoot/Canon R5/A.CR3"), Kind::Photos,
         QStringLiteral("Canon R5")},
        {"outside-in-a-day-folder", gardenParty(), job("/Volumes/Other/Day 3/A.CR3"), Kind::Photos,
         QStringLiteral("Project")},
        {"prefix-is-not-a-folder", gardenParty(), job("/Volumes/Backup/Garden Party 2/R5/A.CR3"), Kind::Photos,
         QStringLiteral("R5")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BackupActivity::Description description = describe(c.job, {c.project});
        EXPECT_EQ(description.kind, c.kind);
        EXPECT_EQ(description.label, c.label);
    }
    const BackupActivity::Description inside = describe(cases[0].job, {gardenParty()});
    // The key joins the project's folder, the kind and the label, so the same camera in two
    // projects makes two groups.
    EXPECT_EQ(inside.key(), QStringLiteral("/Volumes/Work/Garden Party|photos|Canon R5"));
    // Relies on the last case lying outside every project, which leaves the part before the first
    // bar empty. A new case put at the end would change what is tested here.
    EXPECT_EQ(describe(cases.last().job, {gardenParty()}).key(), QStringLiteral("|photos|R5"));
}

TEST(BackupActivityDescribe, QuietScaleFromTheEnvironment)
{
    EXPECT_EQ(BackupActivity::quietScale("0.01"), 0.01);
    // Negative numbers and zero are taken as given. Only what can't be used as a number falls back
    // to 1.
    EXPECT_EQ(BackupActivity::quietScale("-2"), -2.0);
    EXPECT_EQ(BackupActivity::quietScale("0"), 0.0);
    EXPECT_EQ(BackupActivity::quietScale(""), 1.0);
    EXPECT_EQ(BackupActivity::quietScale("fast"), 1.0);
    // Qt reads "nan" as a number, but comparisons with it come out false, so it has to be turned
    // away separately.
    EXPECT_EQ(BackupActivity::quietScale("nan"), 1.0);
}

TEST(BackupActivityRows, SayWhereEachGroupStands)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Set in local time and stored in UTC: the row must turn it back to show 14:05 in whatever
    // time zone the test runs.
    const QDateTime doneAt = QDateTime(QDate(2024, 5, 4), QTime(14, 5), Qt::LocalTime).toUTC();
    const auto group = [&](Kind kind, qint64 total, qint64 done, qint64 failed) {
        // Filled by position, so a field added to or moved within Group has to be followed here.
        return BackupActivity::Group{QStringLiteral("k"), {}, QStringLiteral("Canon R5"), kind, total, done, failed,
                                     now, doneAt, {}};
    };
    struct Case
    {
        const char *name;
        BackupActivity::Group group;
        TaskRow row;
    };
    const std::optional<QString> key = QStringLiteral("k");
    // A group works until done and failed together reach the total. 12 of 40 gives 12 / 40 = 0.3,
    // while 2 done and 3 failed of 5 is finished, and a single failure is enough to make it a
    // problem. The noun follows the kind and the number: photo, change or file.
    const QList<Case> cases = {
        {"backing-up", group(Kind::Photos, 40, 12, 0),
         {QStringLiteral("Canon R5"), 0.3, true, QStringLiteral("Backing up 12 of 40 photos"), key, TaskRow::State::Working}},
        {"syncing-one", group(Kind::Changes, 1, 0, 0),
         {QStringLiteral("Canon R5"), 0, false, QStringLiteral("Syncing 0 of 1 change"), key, TaskRow::State::Working}},
        {"backed-up", group(Kind::Photos, 40, 40, 0),
         {QStringLiteral("\u2713 Canon R5"), 1, false, QStringLiteral("40 photos backed up \u00B7 14:05"), key,
          TaskRow::State::Done}},
        {"synced-one", group(Kind::Changes, 1, 1, 0),
         {QStringLiteral("\u2713 Canon R5"), 1, false, QStringLiteral("1 change synced \u00B7 14:05"), key,
          TaskRow::State::Done}},
        {"lightroom-files", group(Kind::Lightroom, 2, 2, 0),
         {QStringLiteral("\u2713 Canon R5"), 1, false, QStringLiteral("2 files backed up \u00B7 14:05"), key,
          TaskRow::State::Done}},
        {"failed", group(Kind::Selects, 5, 2, 3),
         {QStringLiteral("\u2717 Canon R5"), 0, false, QStringLiteral("3 failed, will try again \u00B7 14:05"), key,
          TaskRow::State::Problem}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackupActivity::row(c.group, now), c.row);
    }
}

// A feed whose groups are made by the same calls the notices make.
class BackupActivityFeed : public testing::Test
{
protected:
    void add(const QString &folder, int count = 1)
    {
        QList<BackupJob> jobs;
        // Numbered from 0, so finishAll with the same folder and count names the same jobs.
        for (int i = 0; i < count; ++i)
            jobs.append(job(QStringLiteral("/Volumes/Other/%1/IMG_%2.CR3").arg(folder).arg(i)));
        feed.added(jobs);
    }
    // Starts at IMG_0 each time: a second call with a count of 1 reports that first job again, not
    // the next one.
    void finishAll(const QString &folder, int count = 1, bool failed = false)
    {
        for (int i = 0; i < count; ++i)
            feed.finished(job(QStringLiteral("/Volumes/Other/%1/IMG_%2.CR3").arg(folder).arg(i)), failed);
    }
    QStringList titles() const
    {
        QStringList result;
        for (const TaskRow &row : feed.rows())
            result << row.title;
        return result;
    }
    // Counted from the real clock at the call, as the feed stamps its events with real time.
    static QDateTime later(double seconds) { return QDateTime::currentDateTimeUtc().addMSecs(qint64(seconds * 1000)); }

    BackupActivity feed{1.0};
    int changes = 0;
    // Counts the calls that tell of a change. Adding and finishing jobs don't raise it in these
    // tests; closing, expiring, dismissing and forgetting do.
    void SetUp() override { feed.onChange = [this] { ++changes; }; }
};

TEST_F(BackupActivityFeed, ClosesAQuietFinishedGroupOnceAndLogsIt)
{
    add(QStringLiteral("R5"), 3);
    finishAll(QStringLiteral("R5"), 2);
    // The third job fails, so all three have ended: 2 copied and 1 failed. The group still stays
    // open until it has been quiet long enough.
    feed.finished(job(QStringLiteral("/Volumes/Other/R5/IMG_2.CR3")), true);
    feed.sweep(later(5));
    EXPECT_EQ(changes, 0) << "still within its quiet time";
    // At a scale of 1 the quiet time lies between the 5 seconds tried above and these 11.
    feed.sweep(later(11));
    EXPECT_EQ(changes, 1);
    // The empty key is that of jobs outside every project. The count expects this log to be empty
    // when the test starts.
    const QList<BackupLog::Entry> log = BackupLog::read(QString());
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].what, QStringLiteral("R5"));
    EXPECT_FALSE(log[0].ok);
    EXPECT_EQ(log[0].count, 2);
    EXPECT_EQ(log[0].failed, 1);
    // Closed: later events of its jobs change nothing, and it is logged once.
    finishAll(QStringLiteral("R5"));
    feed.sweep(later(20));
    EXPECT_EQ(BackupLog::read(QString()).size(), 1);
    EXPECT_EQ(feed.rows()[0].detail, std::optional(QStringLiteral("1 failed, will try again \u00B7 ")
                                                   + BackupLog::timeText(*feed.groups().begin()->lastDone)));
    // An hour after closing, the row goes by itself.
    feed.sweep(later(3620));
    EXPECT_TRUE(feed.rows().isEmpty());
    EXPECT_EQ(changes, 2);
}

TEST_F(BackupActivityFeed, ARetriedCopyReplacesItsFailure)
{
    add(QStringLiteral("R5"), 3);
    finishAll(QStringLiteral("R5"), 3, true);
    // Retried while the group is still open: each copy counts once, as it ended.
    finishAll(QStringLiteral("R5"), 1, true);
    // IMG_0 failed twice and then succeeded, which leaves 1 copied and 2 failed. Adding up the
    // events instead would give 4 failures for 3 jobs.
    finishAll(QStringLiteral("R5"), 1);
    EXPECT_EQ(feed.rows()[0].detail, std::optional(QStringLiteral("2 failed, will try again \u00B7 ")
                                                   + BackupLog::timeText(*feed.groups().begin()->lastDone)));
    feed.sweep(later(11));
    // Retried after it closed: a round of its own, for the two it left failed.
    feed.finished(job(QStringLiteral("/Volumes/Other/R5/IMG_1.CR3")), false);
    // The total is now 2, the failures the closed round left behind, not the 3 jobs first added.
    EXPECT_EQ(feed.rows()[0].detail, std::optional(QStringLiteral("Backing up 1 of 2 photos")));
    feed.finished(job(QStringLiteral("/Volumes/Other/R5/IMG_2.CR3")), true);
    EXPECT_EQ(feed.rows()[0].detail, std::optional(QStringLiteral("1 backed up after the drive came back, 1 failed, will try again \u00B7 ")
                                                   + BackupLog::timeText(*feed.groups().begin()->lastDone)));
    // Closes the second round with IMG_2 still failed, so its next success opens a third round for
    // that one job.
    feed.sweep(later(22));
    feed.finished(job(QStringLiteral("/Volumes/Other/R5/IMG_2.CR3")), false);
    feed.sweep(later(33));
    const QList<BackupLog::Entry> log = BackupLog::read(QString());
    ASSERT_EQ(log.size(), 3);
    // Count and failures of each round in turn: 1 and 2, then 1 and 1, then 1 and 0. A failure
    // passed on to a later round stays in the earlier log line.
    EXPECT_EQ((QList<qint64>{log[0].count, log[0].failed, log[1].count, log[1].failed, log[2].count, log[2].failed}),
              (QList<qint64>{1, 2, 1, 1, 1, 0}));
    EXPECT_EQ((QList<bool>{log[0].retry, log[1].retry, log[2].retry}), (QList<bool>{false, true, true}));
    // A copy the group never failed changes nothing once it closed.
    feed.finished(job(QStringLiteral("/Volumes/Other/R5/IMG_0.CR3")), false);
    // Still closed: IMG_0 was copied in the first round, so a late notice about it must not open a
    // new one.
    EXPECT_EQ(feed.groups().begin()->closedAt.has_value(), true);
}

TEST_F(BackupActivityFeed, AGroupOfDroppedJobsIsFinishedAtOnce)
{
    add(QStringLiteral("R5"), 2);
    // IMG_9 was never added and must not upset the count. The other two leave the group with
    // nothing to wait for.
    feed.dropped({job(QStringLiteral("/Volumes/Other/R5/IMG_0.CR3")), job(QStringLiteral("/Volumes/Other/R5/IMG_1.CR3")),
                  job(QStringLiteral("/Volumes/Other/R5/IMG_9.CR3"))});
    EXPECT_EQ(feed.rows()[0].title, QStringLiteral("\u2713 R5"));
    feed.sweep(later(11));
    const QList<BackupLog::Entry> log = BackupLog::read(QString());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].ok);
    // Dropped jobs are not copies, so the count is 0, but with no failure the entry is still good.
    EXPECT_EQ(log[0].count, 0);
}

TEST_F(BackupActivityFeed, OpenGroupsComeFirstAndAFourthMakesAMoreRow)
{
    add(QStringLiteral("A"));
    finishAll(QStringLiteral("A"));
    feed.sweep(later(11));
    add(QStringLiteral("B"));
    add(QStringLiteral("C"));
    // The newest open group comes first, and A goes last because it is closed. Three groups still
    // fit without a summary row.
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("\u2713 A")}));
    add(QStringLiteral("D"));
    const QList<TaskRow> rows = feed.rows();
    // With four groups only two keep their rows. The third row stands for the other two, B and the
    // closed A.
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("+2 more (Log)")}));
    // No key, as the row stands for no single group that could be dismissed.
    EXPECT_EQ(rows[2], (TaskRow{QStringLiteral("+2 more (Log)"), 0, false, std::nullopt, std::nullopt, TaskRow::State::Working}));
}

TEST_F(BackupActivityFeed, AJobForAClosedGroupStartsAFreshOne)
{
    add(QStringLiteral("A"));
    add(QStringLiteral("B"));
    finishAll(QStringLiteral("A"));
    feed.sweep(later(11));
    add(QStringLiteral("A"));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // Counted afresh, 0 of 1. Had the closed group been taken up again, it would read 1 of 2.
    EXPECT_EQ(feed.rows()[0].detail, std::optional(QStringLiteral("Backing up 0 of 1 photo")));
    EXPECT_EQ(BackupLog::read(QString()).size(), 1);
}

TEST_F(BackupActivityFeed, OnlyClosedGroupsAreDismissedAndForgettingAlwaysTells)
{
    add(QStringLiteral("A"));
    finishAll(QStringLiteral("A"));
    // Kept as a copy, since it is needed again after the group has closed.
    const QString key = *feed.rows()[0].key;
    // All its jobs have ended, but the group is not closed yet, so dismissing it does nothing and
    // tells nobody. An unknown key is passed over in the same way.
    feed.dismiss(key);
    feed.dismiss(QStringLiteral("unknown"));
    EXPECT_EQ(feed.rows().size(), 1);
    EXPECT_EQ(changes, 0);
    feed.sweep(later(11));
    feed.dismiss(key);
    EXPECT_TRUE(feed.rows().isEmpty());
    // One call for closing and one for dismissing.
    EXPECT_EQ(changes, 2);
    add(QStringLiteral("B"));
    // B belongs to no project, so its row stays, yet the change is still told.
    feed.forget(QStringLiteral("/Volumes/Work/Garden Party"));
    EXPECT_EQ(feed.rows().size(), 1);
    // The empty name stands for the jobs outside every project and takes B away.
    feed.forget(QString());
    EXPECT_TRUE(feed.rows().isEmpty());
    EXPECT_EQ(changes, 4);
}

TEST_F(BackupActivityFeed, NoticesOfOtherShapesChangeNothing)
{
    feed.start();
    const BackupJob photo = job(QStringLiteral("/Volumes/Other/R5/A.CR3"));
    auto &center = Notifications::center();
    // Text in place of the list, then no values at all: neither may make a group.
    center.post(BackupQueue::jobsAdded, nullptr, {{QStringLiteral("jobs"), QStringLiteral("not jobs")}});
    center.post(BackupQueue::jobsAdded);
    EXPECT_TRUE(feed.rows().isEmpty());
    center.post(BackupQueue::jobsAdded, nullptr, {{QStringLiteral("jobs"), QVariant::fromValue(QList<BackupJob>{photo})}});
    center.post(BackupQueue::jobDone, nullptr, {{QStringLiteral("job"), QStringLiteral("not a job")}});
    // A single job where a list is expected. Had it been accepted, the group would be finished,
    // not waiting at 0 of 1.
    center.post(BackupQueue::jobsDropped, nullptr, {{QStringLiteral("jobs"), QVariant::fromValue(photo)}});
    EXPECT_EQ(feed.rows()[0].detail, std::optional(QStringLiteral("Backing up 0 of 1 photo")));
    // An error that is not text counts as a success.
    center.post(BackupQueue::jobDone, nullptr, {{QStringLiteral("job"), QVariant::fromValue(photo)}, {QStringLiteral("error"), 5}});
    EXPECT_EQ(feed.rows()[0].title, QStringLiteral("✓ R5"));
}

TEST(BackupActivityScale, ZeroClosesAtTheNextSweep)
{
    BackupActivity feed(0);
    feed.added({job(QStringLiteral("/Volumes/Other/R5/A.CR3"))});
    feed.finished(job(QStringLiteral("/Volumes/Other/R5/A.CR3")), false);
    // One millisecond on puts the sweep after the last event, even if both fall in the same tick
    // of the clock.
    feed.sweep(QDateTime::currentDateTimeUtc().addMSecs(1));
    EXPECT_EQ(BackupLog::read(QString()).size(), 1);
}

} // namespace
