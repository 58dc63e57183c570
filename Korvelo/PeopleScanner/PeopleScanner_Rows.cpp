// The scanner's rows in the navigator's task list.
#include "Korvelo/PeopleScanner/PeopleScanner.h"

#include "Korvelo/BackupActivity/BackupLog.h"
#include "Korvelo/Common/Text/GroupedNumber.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 rowLifetime = 3600; // seconds a finished row stays
constexpr qsizetype rowsShown = 2;
// estimate() returns nothing until this many photos are done, so the row then shows its counts
// without a time.
constexpr int doneBeforeEstimate = 21;

const QString titlePrefix = QStringLiteral("Finding faces and words \u00B7 ");

// A scan whose records didn't all reach the faces file says so: its people lack those
// photos until a later scan reads them again.
TaskRow finishedRow(const PeopleScanner::Job &job)
{
    const QString key = PeopleScanner::rowKeyPrefix + PeopleScanner::folderKey(job.project);
    const QString time = BackupLog::timeText(*job.finished);
    if (job.unsaved)
        return {QStringLiteral("Faces and words: ") + GroupedNumber::text(job.unsaved->records)
                    + QStringLiteral(" photos not saved"),
                1.0, false, job.project.name + QStringLiteral(" \u00B7 ") + job.unsaved->reason + QStringLiteral(" \u00B7 ") + time,
                key, TaskRow::State::Problem};
    return {QStringLiteral("\u2713 Faces and words: all found"), 1.0, false,
            job.project.name + QStringLiteral(" \u00B7 ") + GroupedNumber::text(job.people)
                + QStringLiteral(" people \u00B7 ") + time,
            key, TaskRow::State::Done};
}

TaskRow row(const PeopleScanner::Job &job, const QDateTime &now)
{
    // This test comes first because finishedRow() dereferences the finish time.
    if (job.finished)
        return finishedRow(job);
    // A total of 0 means the photos haven't been counted yet. Returning here also keeps the
    // fraction below from dividing by zero.
    if (job.total < 1)
        return {titlePrefix + job.project.name, 0, true, QStringLiteral("Looking for new photos\u2026"), std::nullopt,
                TaskRow::State::Working};
    const double elapsed = double(job.started.msecsTo(now)) / 1000;
    return {titlePrefix + job.project.name, double(job.done) / job.total, true,
            GroupedNumber::text(job.done) + QStringLiteral(" of ") + GroupedNumber::text(job.total)
                + QStringLiteral(" photos") + PeopleScanner::estimate(job.done, job.total, elapsed),
            std::nullopt, TaskRow::State::Working};
}

} // namespace

QList<TaskRow> PeopleScanner::rows() const
{
    return rows(m_jobs.values(), QDateTime::currentDateTimeUtc());
}

QList<TaskRow> PeopleScanner::rows(const QList<Job> &jobs, const QDateTime &now)
{
    QList<Job> shown;
    // A running job has no finish time and so doesn't age out. A finished one stays at 3599
    // seconds and goes at 3600.
    for (const Job &job : jobs)
        if (!job.dismissed && (!job.finished || job.finished->secsTo(now) < rowLifetime))
            shown.append(job);
    // Running jobs come before finished ones, and finished ones run from newest to oldest. Two
    // running jobs compare as equal, so the stable sort leaves them in the order they were passed
    // in.
    std::stable_sort(shown.begin(), shown.end(), [](const Job &a, const Job &b) {
        if (!a.finished || !b.finished)
            return !a.finished && b.finished;
        return *a.finished > *b.finished;
    });
    QList<TaskRow> rows;
    // first() needs a length within the list, hence the smaller of the two. The cut comes after
    // the sort, so what drops out is the oldest finished rows before a running one.
    for (const Job &job : shown.first(std::min(rowsShown, shown.size())))
        rows.append(row(job, now));
    return rows;
}

QString PeopleScanner::estimate(int done, int total, double elapsedSeconds)
{
    // This also keeps a count of 0 away from the division below.
    if (done < doneBeforeEstimate)
        return {};
    // The average time per finished photo is applied to those left. With 50 of 200 done in 100
    // seconds, that is 2 seconds each for 150 photos, 300 seconds, shown as "about 5 min". Minutes
    // are rounded up, so 301 seconds gives 6.
    const double remaining = elapsedSeconds / done * (total - done);
    if (remaining < 60)
        return QStringLiteral(" \u00B7 under a minute");
    return QStringLiteral(" \u00B7 about ") + GroupedNumber::text(qint64(std::ceil(remaining / 60)))
           + QStringLiteral(" min");
}
