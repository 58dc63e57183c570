/*
 * Runs the backup activity feed against the real queue: photo jobs are copied to a tmpfs drive,
 * and the tests follow them from the feed's rows to the log and the log window. A group of jobs
 * takes one row while it works and is logged once it has been quiet for a while. The first and
 * last tests let that time pass by itself with a short quiet scale, while the others sweep by hand
 * with times in the future. The tests with failing copies get them by unmounting the drive or by
 * putting a file in the folder's place.
 */
#include "Korvelo/BackupActivity/BackupActivity.h"

#include "Korvelo/BackupActivity/BackupLog.h"
#include "Korvelo/BackupActivity/BackupLogView.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/Korvelo/BackupActivity/ProjectBackupFixture.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QRegularExpression>
#include <QScrollArea>

namespace {

// The feed on the real backup queue, copying to a tmpfs backup drive.
class BackupActivityQueue : public ProjectBackupTest
{
protected:
    // Hashed photo jobs into "RAWS/Day 1/Canon R5" of the project and its backup.
    QList<BackupJob> photoJobs(int first, int count)
    {
        // The number is padded to four digits, so job 7 is IMG_0007.CR3. All jobs share one folder
        // and so fall into one group, even when added in separate batches.
        const QString folder = QStringLiteral("/RAWS/Day 1/Canon R5/IMG_%1.CR3");
        QList<BackupJob> jobs;
        for (int i = first; i < first + count; ++i) {
            const QString name = folder.arg(i, 4, 10, QLatin1Char('0'));
            const QByteArray bytes = "raw " + QByteArray::number(i);
            write(project.folder + name, bytes);
            // The hash and the size are those of the bytes just written, so a copy can be verified
            // against them.
            jobs.append(BackupJob(project.folder + name, *project.backupPath + name, sha256(bytes), std::nullopt, bytes.size()));
        }
        return jobs;
    }
    QString projectKey() const { return QDir::cleanPath(project.folder); }
    // The time comes from the group itself, so the expected text holds even if the minute changes
    // during the test. It needs a group with at least one finished job.
    QString doneAt() const { return BackupLog::timeText(*feed.groups().begin()->lastDone); }

    BackupActivity feed{0.01};
};

TEST_F(BackupActivityQueue, FortyPhotosBecomeOneRowAndOneLogLine)
{
    feed.start();
    QStringList details;
    QObject context;
    // Notes what the first row says at each finished job. An empty feed gives an empty text, since
    // value(0) returns a default row.
    Notifications::center().observe(BackupQueue::jobDone, &context, [&](const Notification &) {
        details << feed.rows().value(0).detail.value_or(QString());
    }, Notifications::Delivery::MainThread);

    queue->add(photoJobs(1, 40));
    ASSERT_TRUE(waitForDone(40));
    const QRegularExpression progress(QStringLiteral("^Backing up \\d+ of 40 photos$"));
    // The last text is left out, as the finished row is compared in full below. Earlier ones may
    // already read "40 photos", because the feed can be further on than the notice being handled.
    for (const QString &detail : details.first(details.size() - 1))
        EXPECT_TRUE(progress.match(detail).hasMatch() || detail.startsWith(u"40 photos")) << detail.toStdString();
    EXPECT_EQ(feed.rows(), (QList<TaskRow>{{QStringLiteral("\u2713 Canon R5"), 1, false,
                                           QStringLiteral("40 photos backed up \u00B7 ") + doneAt(),
                                           feed.groups().begin()->key, TaskRow::State::Done}}));

    // The row is finished before the log has its line: that is written when the group closes,
    // after its quiet time.
    ASSERT_TRUE(Wait::until([&] { return !BackupLog::read(projectKey()).isEmpty(); }));
    const QList<BackupLog::Entry> log = BackupLog::read(projectKey());
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], (BackupLog::Entry{*feed.groups().begin()->lastDone, true, QStringLiteral("Canon R5"), 40, 0,
                                        QStringLiteral("photos")}));

    BackupLogView window({project}, project);
    const QWidget *list = window.findChild<QScrollArea *>()->widget();
    // Direct children only, or the widgets inside a row would be counted as rows too.
    const QList<QWidget *> rows = list->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]->accessibleName().endsWith(QStringLiteral("Canon R5, 40 photos")));
}

TEST_F(BackupActivityQueue, AnUnpluggedDriveKeepsTheGroupOpenUntilItReturns)
{
    BackupActivity slow(1.0); // swept by hand, so the quiet time never passes by itself
    slow.start();
    queue->add(photoJobs(1, 20));
    ASSERT_TRUE(waitForDone(20));
    ASSERT_TRUE(drive.unmount());
    queue->add(photoJobs(21, 20));
    // The second batch joins the group that is still open: 20 copied of 20 + 20.
    ASSERT_TRUE(Wait::until([&] { return slow.rows().value(0).detail == QStringLiteral("Backing up 20 of 40 photos"); }));
    // A minute is well past the quiet time, yet the 20 waiting jobs keep the group open and out of
    // the log.
    slow.sweep(QDateTime::currentDateTimeUtc().addSecs(60));
    EXPECT_EQ(slow.rows().value(0).state, TaskRow::State::Working);
    EXPECT_TRUE(BackupLog::read(projectKey()).isEmpty());
    EXPECT_EQ(done, 20) << "nothing copied onto the folder the drive left behind";

    ASSERT_TRUE(drive.mountAgain());
    queue->schedule(false);
    ASSERT_TRUE(waitForDone(40));
    EXPECT_EQ(slow.rows().value(0).title, QStringLiteral("\u2713 Canon R5"));
    // The first sweep closes and logs the group. The second must not log it again.
    slow.sweep(QDateTime::currentDateTimeUtc().addSecs(60));
    slow.sweep(QDateTime::currentDateTimeUtc().addSecs(120));
    const QList<BackupLog::Entry> log = BackupLog::read(projectKey());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].ok);
    EXPECT_EQ(log[0].count, 40);
}

TEST_F(BackupActivityQueue, CopiesMadeOnARetryAreShownAndLoggedAfterTheFailures)
{
    BackupActivity slow(1.0); // swept by hand
    slow.start();
    queue->add(photoJobs(1, 2));
    ASSERT_TRUE(waitForDone(2));
    // A file where the camera's folder must go on the drive: every further copy fails.
    const QString cameraFolder = *project.backupPath + QStringLiteral("/RAWS/Day 1/Canon R5");
    ASSERT_TRUE(QDir(cameraFolder).removeRecursively());
    write(cameraFolder, "in the way");
    queue->add(photoJobs(3, 3));
    // Failed jobs count as done here: 2 copied and 3 failed make 5, and the three retries below
    // bring it to 8.
    ASSERT_TRUE(waitForDone(5));
    // Closes the group with its failures, so the retry that follows becomes a round with a log
    // line of its own.
    slow.sweep(QDateTime::currentDateTimeUtc().addSecs(60));
    EXPECT_EQ(slow.rows().value(0).detail, QStringLiteral("3 failed, will try again \u00B7 ") + BackupLog::timeText(*slow.groups().begin()->lastDone));

    ASSERT_TRUE(QFile::remove(cameraFolder));
    queue->schedule(true);
    ASSERT_TRUE(waitForDone(8));
    EXPECT_EQ(slow.rows(), (QList<TaskRow>{{QStringLiteral("\u2713 Canon R5"), 1, false,
                                           QStringLiteral("3 backed up after the drive came back \u00B7 ")
                                               + BackupLog::timeText(*slow.groups().begin()->lastDone),
                                           slow.groups().begin()->key, TaskRow::State::Done}}));
    slow.sweep(QDateTime::currentDateTimeUtc().addSecs(60));
    const QList<BackupLog::Entry> log = BackupLog::read(projectKey());
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].count, 2);
    EXPECT_EQ(log[0].failed, 3);
    EXPECT_FALSE(log[0].retry);
    // The last value marks a retry. Its count is the 3 copies made now, without the 2 from the
    // first round.
    EXPECT_EQ(log[1], (BackupLog::Entry{*slow.groups().begin()->lastDone, true, QStringLiteral("Canon R5"), 3, 0,
                                        QStringLiteral("photos"), true}));

    BackupLogView window({project}, project);
    const QWidget *list = window.findChild<QScrollArea *>()->widget();
    const QList<QWidget *> rows = list->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 2);
    // The window shows the newest entry first, the reverse of the log: rows[0] is log[1].
    EXPECT_TRUE(rows[0]->accessibleName().endsWith(QStringLiteral("Canon R5, 3 photos backed up after the drive came back")))
        << rows[0]->accessibleName().toStdString();
    EXPECT_TRUE(rows[1]->accessibleName().endsWith(QStringLiteral("Canon R5, 2 photos, 3 failed")))
        << rows[1]->accessibleName().toStdString();
}

TEST_F(BackupActivityQueue, ALabelWithALineFeedMakesOneLogLine)
{
    feed.start();
    // The folder's name holds a line feed followed by tab-separated text in the form of a log
    // line. Written out unchanged, it would be read back as a second entry.
    const QString name = QStringLiteral("/RAWS/Day 1/Canon\n1714831500.0\tok\tphotos\t9\t0\tforged/A.CR3");
    write(project.folder + name, "raw");
    queue->add({BackupJob(project.folder + name, *project.backupPath + name, sha256("raw"), std::nullopt, 3)});
    ASSERT_TRUE(Wait::until([&] { return !BackupLog::read(projectKey()).isEmpty(); }));
    QFile file(BackupLog::file(projectKey()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw line feeds are counted as well as the entries, since a broken line that the reader
    // passed over would not show in read().
    EXPECT_EQ(file.readAll().count('\n'), 1);
    EXPECT_EQ(BackupLog::read(projectKey()).size(), 1);
}

} // namespace
