/*
 * Turns the backup queue's job notices into running counts per group and decides when a group is
 * over. start routes the notices to added, dropped and finished, which find a job's group by its
 * key; the timer's sweep later closes, logs and expires groups. m_groups and m_order hold the same
 * keys, so both have to change together. Loops that close or remove groups walk a snapshot,
 * because they alter the hash itself.
 */
#include "Korvelo/BackupActivity/BackupActivity.h"

#include "Korvelo/BackupActivity/BackupLog.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Desktop/Notifications.h"

#include <QDir>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// A notice's list of jobs; anything but a list of jobs counts as none.
QList<BackupJob> jobsOf(const Notification &notice)
{
    const QVariant jobs = notice.userInfo.value(QStringLiteral("jobs"));
    return jobs.metaType() == QMetaType::fromType<QList<BackupJob>>() ? jobs.value<QList<BackupJob>>()
                                                                      : QList<BackupJob>();
}

} // namespace

QString BackupActivity::toString(Kind kind)
{
    switch (kind) {
    case Kind::Photos: return QStringLiteral("photos");
    case Kind::Selects: return QStringLiteral("selects");
    case Kind::Lightroom: return QStringLiteral("lightroom");
    case Kind::Changes: return QStringLiteral("changes");
    }
    Q_UNREACHABLE();
}

QString BackupActivity::noun(Kind kind)
{
    switch (kind) {
    case Kind::Photos:
    case Kind::Selects: return QStringLiteral("photo");
    case Kind::Lightroom: return QStringLiteral("file");
    case Kind::Changes: return QStringLiteral("change");
    }
    Q_UNREACHABLE();
}

QString BackupActivity::Description::key() const
{
    // Project /jobs/Gala, kind Photos and label Day 1 give /jobs/Gala|photos|Day 1; outside every
    // project the key starts with the bar.
    return project + u'|' + toString(kind) + u'|' + label;
}

BackupActivity &BackupActivity::shared()
{
    // Never destroyed: it lives for the whole process, and its timer must not outlive the
    // application object in a static destructor.
    static BackupActivity *feed = new BackupActivity(quietScale(qgetenv("BACKUP_QUIET_SCALE")));
    return *feed;
}

double BackupActivity::quietScale(const QByteArray &environmentValue)
{
    bool ok = false;
    const double scale = environmentValue.trimmed().toDouble(&ok);
    return ok && !std::isnan(scale) ? scale : 1.0;
}

BackupActivity::BackupActivity(double quietScale)
    : m_quietScale(quietScale)
{
    // Fast sweeps only where tests shorten the quiet times; a scale that is no number
    // (NaN) compares false and keeps the slow period.
    m_tick.setInterval(quietScale < 1 ? 500 : 5000);
    connect(&m_tick, &QTimer::timeout, this, [this] { sweep(); });
}

void BackupActivity::start()
{
    auto &center = Notifications::center();
    const auto main = Notifications::Delivery::MainThread;
    center.observe(BackupQueue::jobsAdded, this, [this](const Notification &notice) { added(jobsOf(notice)); }, main);
    center.observe(BackupQueue::jobsDropped, this, [this](const Notification &notice) { dropped(jobsOf(notice)); }, main);
    center.observe(BackupQueue::jobDone, this, [this](const Notification &notice) {
        const QVariant job = notice.userInfo.value(QStringLiteral("job"));
        if (job.metaType() != QMetaType::fromType<BackupJob>())
            return;
        // Only a string under "error" marks a failure; anything else there, or nothing, counts as
        // copied.
        const QVariant error = notice.userInfo.value(QStringLiteral("error"));
        finished(job.value<BackupJob>(), error.metaType() == QMetaType::fromType<QString>());
    }, main);
    m_tick.start();
}

BackupActivity::Group *BackupActivity::openGroup(const QString &key)
{
    const auto found = m_groups.find(key);
    // The pointer reaches into m_groups and is good only until the next insert or removal, which
    // may move the entries.
    return found != m_groups.end() && found->isOpen() ? &*found : nullptr;
}

void BackupActivity::added(const QList<BackupJob> &jobs)
{
    const QList<Description> descriptions = describeAll(jobs);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Description &description : descriptions) {
        const QString key = description.key();
        if (Group *group = openGroup(key)) {
            ++group->total;
            group->lastAdded = now;
            continue;
        }
        // Three jobs for a new key make one group here with a total of 1, then raise it to 3. A
        // closed group under the same key is overwritten, and its counts and failed targets go
        // with it.
        m_groups.insert(key, Group{key, description.project, description.label, description.kind, 1, 0, 0, now, {}, {}, {}, {}, false});
        m_order.removeAll(key);
        m_order.prepend(key);
    }
}

void BackupActivity::dropped(const QList<BackupJob> &jobs)
{
    for (const Description &description : describeAll(jobs)) {
        Group *group = openGroup(description.key());
        // With 3 done of 5, dropping two leaves 3 of 3, which isFinished accepts. Jobs of closed
        // or unknown groups change nothing.
        if (group && group->total >= 1)
            --group->total;
    }
}

BackupActivity::Group *BackupActivity::groupFinishing(const QString &key, const QString &target)
{
    const auto found = m_groups.find(key);
    if (found == m_groups.end())
        return nullptr;
    Group &group = *found;
    if (group.isOpen())
        return &group;
    // A finish that isn't among the closed group's failures belongs to no round and goes
    // uncounted.
    if (!group.failedTargets.contains(target))
        return nullptr;
    // The failures become the new round: 38 copied and 2 failed turn into 0 of 2, and finished
    // then counts the retry that came in. The exchange empties failedTargets for this round's own
    // failures.
    group.awaited = std::exchange(group.failedTargets, {});
    group.total = group.awaited.size();
    group.done = 0;
    group.failed = 0;
    group.retry = true;
    group.lastAdded = QDateTime::currentDateTimeUtc();
    group.closedAt.reset();
    m_order.removeAll(key);
    m_order.prepend(key);
    return &group;
}

void BackupActivity::finished(const BackupJob &job, bool failed)
{
    const QString target = QDir::cleanPath(job.target);
    Group *group = groupFinishing(describe(job).key(), target);
    if (!group)
        return;
    group->lastDone = QDateTime::currentDateTimeUtc();
    group->awaited.remove(target);
    // A copy that failed earlier in this round was counted once; only its success counts
    // again, moving it from the failed to the copied.
    if (group->failedTargets.contains(target)) {
        // At 1 failed and 0 copied, a retry that succeeds gives 0 failed and 1 copied; one that
        // fails again changes neither. Done plus failed stays the same, so isFinished can't come
        // true early.
        if (failed)
            return;
        group->failedTargets.remove(target);
        --group->failed;
        ++group->done;
        return;
    }
    ++(failed ? group->failed : group->done);
    if (failed)
        group->failedTargets.insert(target);
}

double BackupActivity::threshold(Kind kind) const
{
    // At a scale of 0.01 these become 3, 1.2 and 0.1 seconds.
    const double seconds = kind == Kind::Changes ? 300 : kind == Kind::Lightroom ? 120 : 10;
    return seconds * m_quietScale;
}

void BackupActivity::sweep(const QDateTime &now)
{
    bool anything = false;
    const QHash<QString, Group> snapshot = m_groups;
    for (Group group : snapshot) {
        if (group.isOpen() && group.isFinished()) {
            // Quiet counts from the later of the last announcement and the last finish.
            const QDateTime last = group.lastDone && *group.lastDone > group.lastAdded ? *group.lastDone : group.lastAdded;
            const double quiet = double(last.msecsTo(now)) / 1000.0;
            if (quiet > threshold(group.kind)) {
                // The closing time is the last finish, not this sweep. A group whose jobs were all
                // dropped has no finish and takes now. If the finish is already over an hour old,
                // the check below drops the group in this same pass.
                group.closedAt = group.lastDone.value_or(now);
                m_groups.insert(group.key, group);
                BackupLog::append(group.project, {*group.closedAt, group.failed == 0, group.label, group.done,
                                                  group.failed, toString(group.kind), group.retry});
                anything = true;
            }
        }
        // The hour on show is the user's, never scaled.
        if (group.closedAt && group.closedAt->msecsTo(now) > 3'600'000) {
            removeGroup(group.key);
            anything = true;
        }
    }
    if (anything)
        changed();
}

void BackupActivity::removeGroup(const QString &key)
{
    m_groups.remove(key);
    m_order.removeAll(key);
}

void BackupActivity::dismiss(const QString &key)
{
    const auto found = m_groups.constFind(key);
    if (found == m_groups.cend() || found->isOpen())
        return;
    removeGroup(key);
    changed();
}

void BackupActivity::forget(const QString &project)
{
    const QHash<QString, Group> snapshot = m_groups;
    for (const Group &group : snapshot) {
        // Open groups go as well; finishes that still come in for them find no group and are
        // ignored.
        if (group.project == project)
            removeGroup(group.key);
    }
    changed();
}

void BackupActivity::changed()
{
    if (onChange)
        onChange();
}
