/*
 * Decides for each new file of a photo whether its backup copy can be renamed from the old file's
 * place or must be queued as a fresh copy. follow() finds the backup through the first new file,
 * looks up an old file by kindKey(), tries moveCopy() when the photo was moved and the drive is
 * connected, and otherwise falls back to copyJob(). The jobs gathered go to the queue in one call
 * at the end.
 */
#include "Korvelo/BackupActivity/BackupFollowUp.h"

#include "Korvelo/BackupActivity/BackupActivityLogging.h"
#include "Korvelo/BackupActivity/BackupQueueDrive.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "Platform/Files/ExclusiveRename.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstring>

namespace BackupFollowUp {

namespace {

// Moves the backup's copy of an old file to the new file's place. Never replaces a file
// that has the name already; false when the copy stays where it was.
bool moveCopy(const QString &from, const QString &to)
{
    // The rename needs the target's folder to exist; a folder that can't be made shows up as the
    // rename's error.
    QDir().mkpath(QFileInfo(to).path());
    const int error = ExclusiveRename::rename(from, to);
    if (error != 0)
        qCInfo(lcBackupActivity) << "backup copy not moved, queued instead:" << from << "to" << to << std::strerror(error);
    return error == 0;
}

std::optional<BackupJob> copyJob(const QString &file, const QString &place)
{
    std::optional<QString> hash;
    // Files ending in "xmp", in any case, are queued without a hash. Others are hashed from disk
    // first, and one that can't be hashed gets no job.
    if (QFileInfo(file).suffix().toLower() != u"xmp") {
        try {
            hash = VerifiedCopy::hashFromDisk(file);
        } catch (const VerifiedCopy::Failure &failure) {
            qCWarning(lcBackupActivity) << "not queued for the backup:" << failure.sentence();
            return std::nullopt;
        }
    }
    return BackupJob(file, place, hash, std::nullopt, QFileInfo(file).size());
}

} // namespace

QStringList filesNamedLike(const QString &path)
{
    const QFileInfo info(path);
    // Only the last suffix goes: "IMG_1.CR3" gives "IMG_1", but "IMG_1.CR3.xmp" gives "IMG_1.CR3",
    // which matches fewer names.
    const QString stem = info.completeBaseName();
    const QStringList names = QDir(info.path()).entryList(QDir::Files, QDir::Unsorted);
    QStringList result;
    for (const QString &name : names) {
        // The point belongs to the prefix, so the stem "IMG_1" doesn't pick up "IMG_10.CR3".
        if (name.startsWith(stem + u'.') && !name.startsWith(u'.'))
            result.append(QDir(info.path()).filePath(name));
    }
    return result;
}

QString kindKey(const QString &name)
{
    const QStringList pieces = name.split(u'.', Qt::SkipEmptyParts);
    return pieces.size() < 2 ? QString() : pieces[1].toLower();
}

void follow(const QStringList &old, const QStringList &added, bool moved, const ProjectBackup::FailureHandler &onFailure)
{
    if (added.isEmpty())
        return;
    const std::optional<ProjectBackup> backup = ProjectBackup::of(added.first());
    if (!backup)
        return;
    // Backup copies move along only with the photo, and only where the drive is there to
    // move them on; otherwise the queue copies once the drive returns.
    const bool following = moved && BackupQueueDrive::connected(backup->backupFolder);
    QHash<QString, QString> oldByKind;
    for (const QString &file : old) {
        const QString key = kindKey(QFileInfo(file).fileName());
        if (!oldByKind.contains(key))
            oldByKind.insert(key, file);
    }
    QList<BackupJob> jobs;
    for (const QString &file : added) {
        const std::optional<QString> place = backup->place(file);
        // Only presence counts, not content: a copy already there stays even if the new file
        // differs.
        if (!place || QFileInfo::exists(*place))
            continue;
        const auto oldFile = oldByKind.constFind(kindKey(QFileInfo(file).fileName()));
        if (following && oldFile != oldByKind.cend()) {
            const std::optional<QString> oldPlace = backup->place(*oldFile);
            // When the old file has no place in this backup, has no copy there or can't be
            // renamed, control falls through to copyJob().
            if (oldPlace && QFileInfo::exists(*oldPlace) && moveCopy(*oldPlace, *place))
                continue;
        }
        if (const std::optional<BackupJob> job = copyJob(file, *place))
            jobs.append(*job);
    }
    ProjectBackup::add(jobs, onFailure);
}

} // namespace BackupFollowUp
