/*
 * Turns the groups held by BackupActivity into the few rows of the activity feed. rows() walks the
 * keys in m_order, puts open groups before closed ones and has row() word each against one shared
 * clock reading, then cuts a long list down to two rows and a remainder. row() chooses between
 * working, done and problem from the group's counts.
 */
#include "Korvelo/BackupActivity/BackupActivity.h"

#include "Korvelo/BackupActivity/BackupLog.h"

#include <QLocale>

namespace {

QString counted(qint64 count, const QString &noun)
{
    return QLocale().toString(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

TaskRow BackupActivity::row(const Group &group, const QDateTime &now)
{
    const bool changes = group.kind == Kind::Changes;
    // A group without a finished copy has no lastDone, so the current time stands in.
    const QString time = BackupLog::timeText(group.lastDone.value_or(now));
    if (!group.isFinished()) {
        const QString detail = (changes ? QStringLiteral("Syncing ") : QStringLiteral("Backing up "))
            + QLocale().toString(group.done) + QStringLiteral(" of ") + counted(group.total, noun(group.kind));
        // The divisor is at least 1, so a total of 0 never divides by zero; 3 done of 12 gives
        // 0.25.
        return {group.label, double(group.done) / double(std::max<qint64>(group.total, 1)), !changes, detail,
                group.key, TaskRow::State::Working};
    }
    const QString doneText = changes ? QStringLiteral("synced") : QStringLiteral("backed up");
    // A retry round says what it copied once the drive was back, and what still failed.
    const QString retried = QLocale().toString(group.done) + u' ' + BackupLog::retryText(changes);
    if (group.failed == 0) {
        const QString detail = (group.retry ? retried : counted(group.done, noun(group.kind)) + u' ' + doneText)
            + QStringLiteral(" \u00B7 ") + time;
        return {QStringLiteral("\u2713 ") + group.label, 1, false, detail, group.key, TaskRow::State::Done};
    }
    const QString failed = QString::number(group.failed) + QStringLiteral(" failed, will try again \u00B7 ") + time;
    // A retry that copied 4 and failed 1 names both counts; a first round, or a retry that copied
    // nothing, names only the failures.
    return {QStringLiteral("\u2717 ") + group.label, 0, false,
            group.retry && group.done > 0 ? retried + QStringLiteral(", ") + failed : failed, group.key,
            TaskRow::State::Problem};
}

QList<TaskRow> BackupActivity::rows() const
{
    QList<const Group *> open;
    QList<const Group *> closed;
    for (const QString &key : m_order) {
        const auto found = m_groups.constFind(key);
        if (found != m_groups.cend())
            (found->isOpen() ? open : closed).append(&*found);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<TaskRow> rows;
    for (const Group *group : open + closed)
        rows.append(row(*group, now));
    // Up to three rows show whole. With five, the first two stay and the third reads "+3 more
    // (Log)".
    if (rows.size() <= 3)
        return rows;
    const TaskRow more{QStringLiteral("+%1 more (Log)").arg(rows.size() - 2), 0, false, std::nullopt, std::nullopt,
                       TaskRow::State::Working};
    return {rows[0], rows[1], more};
}
