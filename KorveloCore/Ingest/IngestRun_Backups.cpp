// The run's backup jobs: one per verified copy, the backups of earlier copies that went
// missing, and which card a job's result belongs to.
#include "KorveloCore/Ingest/IngestRun.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QFileInfo>

namespace {

bool isSidecar(const SourceFile &file)
{
    return file.ext().compare(QLatin1String("xmp"), Qt::CaseInsensitive) == 0;
}

} // namespace

void IngestRun::queueBackup(int card, const PlannedCopy &copy, const QString &primary,
                            const std::optional<QString> &digest)
{
    update(card, true, [](SourceProgress &p) { ++p.backupTotal; });
    const BackupJob job(primary, *m_settings.backup + QLatin1Char('/') + copy.name,
                        isSidecar(copy.source) ? std::nullopt : digest,
                        m_runID + QLatin1Char('|') + QString::number(card), copy.source.size);
    // A job waits for the destination it was made for, or for a drive known by its mark
    // (chosen before folders carried marks); one the program knows neither way could only
    // be written wherever its path leads, so it is not made at all.
    if (!job.destination && !(job.drive && job.drive->identity)) {
        backupFailed(card, job.target, m_refusals.at(1));
        return;
    }
    try {
        backupQueue->add({job});
    } catch (const BackupJournal::Failure &failure) {
        // A job the journal does not hold would not survive a crash or a quit, so the card
        // must not read "done" on its strength, even if it still copies in this session.
        {
            const std::lock_guard guard(m_lock);
            m_unjournalled.insert(job.id);
        }
        backupFailed(card, job.target, QString::fromUtf8(failure.what()));
    }
}

void IngestRun::backupFailed(int card, const QString &target, const QString &error)
{
    m_log.add(IngestLog::failed(QStringLiteral("Backup of ") + QFileInfo(target).fileName(), error));
    update(card, false, [&](SourceProgress &p) { p.backupFailures.append(backupFailure(target, error)); });
}

QString IngestRun::backupFailure(const QString &target, const QString &error)
{
    return QStringLiteral("Backup of ") + QFileInfo(target).fileName() + QStringLiteral(": ") + error;
}

// Main thread, before the cards start. A missing backup whose job is still pending (a
// drive that was away, a crash before it was copied) is waited for rather than queued
// twice; the others are made again by their card.
void IngestRun::takeOverBackups()
{
    m_missingBackups = QList<QList<PlannedCopy>>(m_plans.size());
    if (!m_settings.backup)
        return;
    for (int card = 0; card < m_plans.size(); ++card) {
        int adopted = 0;
        for (const PlannedCopy &copy : m_plans[card].backups) {
            const QString target = *m_settings.backup + QLatin1Char('/') + copy.name;
            if (backupQueue && backupQueue->hasJob(target)) {
                m_adoptedBackups.insert(target, card);
                ++adopted;
            } else {
                m_missingBackups[card].append(copy);
            }
        }
        if (adopted > 0)
            update(card, true, [adopted](SourceProgress &p) { p.backupTotal += adopted; });
    }
}

// Copying thread. The primary copy is the backup's source. With a queue, the backup is
// queued like those of the card's new files, its digest read from the primary copy;
// without, the card writes it itself, as it writes both copies of its new files.
void IngestRun::makeMissingBackup(int card, int index)
{
    {
        const std::lock_guard guard(m_lock);
        if (m_cancelled)
            return;
    }
    const PlannedCopy &copy = m_missingBackups[card][index];
    const QString primary = m_settings.primary + QLatin1Char('/') + copy.name;
    if (!backupQueue) {
        copyMissingBackup(card, copy, primary);
        return;
    }
    std::optional<QString> digest;
    if (!isSidecar(copy.source)) {
        try {
            digest = VerifiedCopy::hashFromDisk(primary);
        } catch (const VerifiedCopy::Failure &failure) {
            update(card, true, [](SourceProgress &p) { ++p.backupTotal; });
            backupFailed(card, *m_settings.backup + QLatin1Char('/') + copy.name, QString::fromUtf8(failure.what()));
            return;
        }
    }
    queueBackup(card, copy, primary, digest);
}

// Counted and reported as a queued backup is, so the card is done only once it is made.
void IngestRun::copyMissingBackup(int card, const PlannedCopy &copy, const QString &primary)
{
    const QString target = *m_settings.backup + QLatin1Char('/') + copy.name;
    update(card, true, [](SourceProgress &p) { ++p.backupTotal; });
    const std::optional<DestinationFolder> &backup = m_opened.at(1);
    if (!backup) {
        backupFailed(card, target, m_refusals.at(1));
        return;
    }
    int error = 0;
    const DestinationFolder::Place place = backup->place(belowChosen(1, copy.name), error);
    try {
        if (error != 0)
            throw VerifiedCopy::Failure::cantWrite(place.shown, error);
        VerifiedCopy::copy(primary, {place.path});
    } catch (const VerifiedCopy::Failure &failure) {
        backupFailed(card, target, QString::fromUtf8(failure.toldOf(place.path, place.shown).what()));
        return;
    }
    update(card, true, [](SourceProgress &p) { ++p.backupDone; });
}

std::optional<int> IngestRun::cardOf(const BackupJob &job) const
{
    const QString prefix = m_runID + QLatin1Char('|');
    if (job.group && job.group->startsWith(prefix)) {
        bool ok = false;
        const int card = job.group->sliced(prefix.size()).toInt(&ok);
        if (!ok || card < 0 || card >= m_plans.size())
            return std::nullopt;
        return card;
    }
    return m_adoptedBackups.contains(job.target) ? std::optional<int>(m_adoptedBackups.value(job.target))
                                                 : std::nullopt;
}
