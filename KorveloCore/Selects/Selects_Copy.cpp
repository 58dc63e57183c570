// Making the planned Selects copies and queueing their backups.
#include "KorveloCore/Selects/Selects.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Support/FolderPaths.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Errors/SystemError.h"

#include <QFile>
#include <QFileInfo>

namespace Selects {

namespace {

struct CopyFailure
{
    QString description;
};

QByteArray contents(const QString &source)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw CopyFailure{file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw CopyFailure{file.errorString()};
    return bytes;
}

// Sidecars, and the files of a photo already there, go through a flushed temporary; they
// carry no digest. Only the files of a photo already there replace their target: a new
// copy's sidecar claims its name, since a file that turned up there after planning is
// somebody else's.
void refresh(const QString &source, const QString &target, bool replacing)
{
    const QByteArray bytes = contents(source);
    try {
        if (replacing)
            AtomicFile::write(target, bytes);
        else
            AtomicFile::create(target, bytes);
    } catch (const AtomicFile::Failure &failure) {
        throw CopyFailure{QString::fromUtf8(failure.what())};
    }
}

// The digest of a verified copy, none for a refreshed one.
std::optional<QString> copyOne(const QString &source, const QString &target, bool already)
{
    if (const int error = DurableFolders::make(QFileInfo(target).path()); error != 0)
        throw CopyFailure{SystemError::describe(error)};
    // A file of a photo already there that is itself missing (a crash cut its copy short)
    // is copied like any photo's file.
    if (already && QFileInfo::exists(target)) {
        refresh(source, target, true);
        return std::nullopt;
    }
    if (QFileInfo(target).suffix().compare(QLatin1String("xmp"), Qt::CaseInsensitive) == 0) {
        refresh(source, target, already);
        return std::nullopt;
    }
    try {
        return VerifiedCopy::copy(source, {target});
    } catch (const VerifiedCopy::Failure &failure) {
        throw CopyFailure{QString::fromUtf8(failure.what())};
    }
}

// Jobs for the photo's files already in the Selects folder whose backup is neither there
// nor pending; a file that cannot be read for its digest is a failure.
QList<BackupJob> missingBackups(const QStringList &placed, const QString &project, const QString &backup,
                                const BackupQueue &queue, QStringList &failures)
{
    QList<BackupJob> jobs;
    for (const QString &target : placed) {
        const std::optional<QString> mirrored = FolderPaths::rebased(target, project, backup);
        if (!mirrored || QFileInfo::exists(*mirrored) || queue.hasJob(*mirrored))
            continue;
        try {
            jobs.append(BackupJob(target, *mirrored, VerifiedCopy::hashFromDisk(target), std::nullopt,
                                  QFileInfo(target).size()));
        } catch (const VerifiedCopy::Failure &failure) {
            failures.append(QFileInfo(target).fileName() + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
        }
    }
    return jobs;
}

} // namespace

CopyResult copy(const QList<Entry> &entries, const std::optional<QString> &project,
                const std::optional<QString> &backup, const std::shared_ptr<BackupQueue> &queue,
                const std::function<void(int)> &progress)
{
    CopyResult result;
    int done = 0;
    const bool backedUp = project && backup && queue;
    for (const Entry &entry : entries) {
        QList<BackupJob> jobs;
        bool failed = false;
        for (const auto &[source, target] : entry.files) {
            const qint64 size = QFileInfo(source).size();
            std::optional<QString> digest;
            try {
                digest = copyOne(source, target, entry.already);
            } catch (const CopyFailure &failure) {
                result.failures.append(QFileInfo(source).fileName() + QStringLiteral(": ") + failure.description);
                failed = true;
                continue;
            }
            if (!project || !backup)
                continue;
            if (const auto mirrored = FolderPaths::rebased(target, *project, *backup))
                jobs.append(BackupJob(target, *mirrored, digest, std::nullopt, size));
        }
        if (backedUp)
            jobs += missingBackups(entry.placed, *project, *backup, *queue, result.failures);
        if (!jobs.isEmpty() && queue) {
            try {
                queue->add(jobs);
            } catch (const BackupJournal::Failure &failure) {
                // Jobs the journal does not hold would not survive a crash or a quit: their
                // backups are not promised, whatever this session still copies.
                for (const BackupJob &job : std::as_const(jobs)) {
                    result.failures.append(QStringLiteral("Backup of ") + QFileInfo(job.target).fileName()
                                           + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
                }
            }
        }
        if (!entry.already && !failed)
            ++result.photos;
        if (progress)
            progress(++done);
    }
    return result;
}

} // namespace Selects
