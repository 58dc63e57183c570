/*
 * Words one drive's backup state as a single status line. The cases are tested in a fixed order:
 * finished, stopped, all failed, copying photos, syncing changes. Each case relies on the earlier
 * ones having returned, so moving one changes which text wins. The overload that takes a mount
 * point only fetches the name and the estimate and passes them on.
 */
#include "KorveloCore/Ingest/Backup/BackupStatus.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"

#include <QLocale>
#include <QStringList>

namespace {

// The plural is a bare "s", so only nouns that form it that way fit. 1 gives "1 photo", while 0
// and 2 give "0 photos" and "2 photos".
QString counted(int count, const QString &noun)
{
    // Grouped even in the C locale, which leaves grouping out unless asked.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// "3 photos, 1 change": only the kinds that wait.
QString waitingWork(const BackupDriveState &state)
{
    QStringList parts;
    if (state.photos > 0)
        parts.append(counted(state.photos, QStringLiteral("photo")));
    if (state.changes > 0)
        parts.append(counted(state.changes, QStringLiteral("change")));
    return parts.join(QStringLiteral(", "));
}

// An empty result means that nothing stops the drive, and line() then goes on to the running and
// failed cases.
QString waitingText(const BackupDriveState &state, const QString &name)
{
    const QString work = waitingWork(state);
    // Tested before `full`, so a drive that is both away and full is reported as not plugged in.
    if (!state.connected)
        return QStringLiteral("Backup drive ") + name + QStringLiteral(" not plugged in: ") + work + QStringLiteral(" waiting");
    if (state.full)
        return QStringLiteral("Backup drive ") + name + QStringLiteral(" is full: ") + work + QStringLiteral(" waiting");
    return {};
}

} // namespace

namespace BackupStatus {

Line line(const BackupDriveState &state, const QString &name, const std::optional<QString> &timeLeft)
{
    if (state.upToDate())
        return {QStringLiteral("Backed up to ") + name + QStringLiteral(" \u2713"), true};
    if (QString stopped = waitingText(state, name); !stopped.isEmpty())
        return {stopped, false};
    // One item that has not failed is enough. With 3 photos all failed and 2 changes of which 1
    // failed, 1 < 2 keeps the backup in progress; with 3 of 3 and 0 of 0 neither test holds, and
    // the failure text follows.
    const bool inProgress = state.failedPhotos < state.photos || state.failedChanges < state.changes;
    if (!inProgress)
        return {QStringLiteral("Backup to ") + name + QStringLiteral(": ") + waitingWork(state)
                    + QStringLiteral(" failed, will try again"),
                false};
    if (state.photos > 0) {
        QString text = QStringLiteral("Backing up to ") + name + QStringLiteral(": ") + waitingWork(state);
        if (timeLeft)
            text += QStringLiteral(" \u00B7 ") + *timeLeft;
        return {text, false};
    }
    // No photos wait here, so the changes alone are named and the time estimate is left out.
    return {QStringLiteral("Syncing ") + counted(state.changes, QStringLiteral("change")) + QStringLiteral(" to ") + name
                + QStringLiteral("\u2026"),
            false};
}

Line line(const BackupDriveState &state, const QString &drive)
{
    return line(state, BackupQueue::driveName(drive), BackupQueue::shared()->timeLeft());
}

} // namespace BackupStatus
