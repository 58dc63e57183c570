// The run's backup jobs: one per verified copy, the jobs of earlier copies whose backups
// went missing, and which card a job's result belongs to.
#include "KorveloCore/Ingest/IngestRun.h"

#include "KorveloCore/Ingest/BackupQueue.h"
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
    try {
        backupQueue->add({job});
    } catch (const BackupJournal::Failure &failure) {
        // A job the journal does not hold would not survive a crash or a quit, so the card
        // must not read "done" on its strength, even if it still copies in this session.
        {
            const std::lock_guard guard(m_lock);
            m_unjournalled.insert(job.id);
        }
        backupNotQueued(card, job.target, QString::fromUtf8(failure.what()));
    }
}

void IngestRun::backupNotQueued(int card, const QString &target, const QString &error)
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
// twice; the others are queued by their card.
void IngestRun::takeOverBackups()
{
    m_missingBackups = QList<QList<PlannedCopy>>(m_plans.size());
    if (!backupQueue || !m_settings.backup)
        return;
    for (int card = 0; card < m_plans.size(); ++card) {
        int adopted = 0;
        for (const PlannedCopy &copy : m_plans[card].backups) {
            const QString target = *m_settings.backup + QLatin1Char('/') + copy.name;
            if (backupQueue->hasJob(target)) {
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

// Copying thread. The primary copy is the job's source, so its digest is read from there.
void IngestRun::queueMissingBackup(int card, int index)
{
    {
        const std::lock_guard guard(m_lock);
        if (m_cancelled)
            return;
    }
    const PlannedCopy &copy = m_missingBackups[card][index];
    const QString primary = m_settings.primary + QLatin1Char('/') + copy.name;
    std::optional<QString> digest;
    if (!isSidecar(copy.source)) {
        try {
            digest = VerifiedCopy::hashFromDisk(primary);
        } catch (const VerifiedCopy::Failure &failure) {
            update(card, true, [](SourceProgress &p) { ++p.backupTotal; });
            backupNotQueued(card, *m_settings.backup + QLatin1Char('/') + copy.name, QString::fromUtf8(failure.what()));
            return;
        }
    }
    queueBackup(card, copy, primary, digest);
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
