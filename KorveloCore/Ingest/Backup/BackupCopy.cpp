#include "KorveloCore/Ingest/Backup/BackupCopy.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "KorveloCore/Support/Leftovers.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Drives/DestinationFolder.h"
#include "Platform/Drives/DriveIdentity.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Drives/Volumes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using VerifiedCopy::Failure;

namespace BackupCopy {

namespace {

bool exists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The path `target` has on its drive now: a drive found mounted elsewhere than where the
// job was made takes the copy at the same place below its new mount point.
QString relocated(const QString &target, const Drive &expected, const QString &mountedAt)
{
    if (expected.mountPoint == QLatin1String("/") || mountedAt == expected.mountPoint
        || !MountTable::holds(expected.mountPoint, target))
        return target;
    return mountedAt + target.sliced(expected.mountPoint.size());
}

// The target's drive, as it was when the attempt began. It must be the drive the job was
// made for, stay mounted, and what the attempt writes must land on it: a drive pulled
// and its mount point left behind as a plain folder, or another drive mounted there,
// would otherwise take the copy.
class TargetDrive
{
public:
    TargetDrive(const BackupJob &job, const Drive &expected, const QString &mountedAt)
        : m_target(relocated(job.target, expected, mountedAt))
        , m_expected(expected)
    {
        const Drive drive = Volumes::shared().drive(m_target);
        m_root = drive.mountPoint;
        if (!drive.mounted || (!madeForSystemDisk() && mountedAt != m_root))
            throw away();
        // Opened, then checked: when the mount point still shows the file system the
        // descriptor has, the descriptor is the drive's own root, even if the drive leaves
        // a moment later; a drive mounted between the two is refused.
        m_folder = FileDescriptor(::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat opened;
        struct stat now;
        if (m_folder.get() < 0 || !Volumes::shared().isMounted(m_root) || ::fstat(m_folder.get(), &opened) != 0
            || ::stat(QFile::encodeName(m_root).constData(), &now) != 0 || now.st_dev != opened.st_dev
            || now.st_ino != opened.st_ino)
            throw away();
        m_device = opened.st_dev;
        // Read through the opened root: the mark vouches for the very file system written to.
        if (!madeForSystemDisk() && expected.identity && DriveIdentity::readAt(m_folder.get()) != expected.identity)
            throw away();
        if (!madeForSystemDisk() && !expected.identity && expected.uuid && drive.uuid != expected.uuid)
            throw away();
    }

    const QString &target() const { return m_target; }

    // Creates the target's missing folders on the drive; never the drive's mount point.
    void makeFolder() const
    {
        const QString folder = QFileInfo(m_target).absolutePath();
        if (int error = DurableFolders::makeAt(m_folder.get(), m_root, folder))
            throw Failure::cantWrite(folder, error);
    }

    // Throws unless the drive is still mounted and `path` lies on it.
    void confirm(const QString &path) const
    {
        if (m_root == QLatin1String("/"))
            return;
        struct stat info;
        if (!Volumes::shared().isMounted(m_root) || ::stat(QFile::encodeName(path).constData(), &info) != 0
            || info.st_dev != m_device)
            throw away();
    }

private:
    bool madeForSystemDisk() const { return m_expected.mountPoint == QLatin1String("/"); }

    // What the user reads: the drive awaited, and why this attempt found it wanting.
    Failure away() const
    {
        const DriveLocation where = Volumes::shared().locate(m_expected);
        if (where.isHere())
            return Failure::cantWrite(m_target, ENODEV); // it left during the attempt, or came back
        return Failure::notOnItsDrive(m_target, where.problem(m_expected));
    }

    QString m_target;
    Drive m_expected;
    QString m_root;
    FileDescriptor m_folder;
    dev_t m_device = 0;
};

// Where an attempt writes the job's target, and the check that what it wrote there is on
// the target's drive (nothing to check where the path goes through the destination's
// opened folder).
struct TargetPlace
{
    QString target;
    std::function<void(const QString &path)> confirm = [](const QString &) {};
};

// A copy whose digest differs from the job's is still the right backup when the source
// itself now has that digest: the program rewrote the file (embedded metadata, Space
// Saver) after the job was made. Asking the disk again tells this apart from a source
// that is changing right now.
bool sourceNowHas(const BackupJob &job, const QString &digest)
{
    return VerifiedCopy::hashFromDisk(job.source) == digest;
}

void copyHashed(BackupJob &job, const TargetPlace &drive)
{
    const QString &target = drive.target;
    if (exists(target)) {
        const QString onDrive = VerifiedCopy::hashFromDisk(target);
        if (onDrive == *job.hash)
            return;
        if (!sourceNowHas(job, onDrive))
            throw Failure::exists(target);
        job.hash = onDrive;
        return;
    }
    const std::optional<qint64> free = BackupQueue::freeSpace(target);
    if (free && *free < job.size + BackupQueue::spareBytes)
        throw Failure::cantWrite(target, ENOSPC);

    const QString copied = VerifiedCopy::copy(job.source, {target});
    try {
        drive.confirm(target);
    } catch (const Failure &) {
        QFile::remove(target);  // ours, and not on the drive: no backup at all
        throw;
    }
    if (copied == *job.hash)
        return;
    bool current = false;
    try {
        current = sourceNowHas(job, copied);
    } catch (const Failure &) {
        // An unreadable source cannot vouch for the copy.
    }
    if (!current) {
        QFile::remove(target);
        throw Failure::mismatch(target);
    }
    job.hash = copied;
}

// Streams `source` into a new `temporary`, keeping the source's permissions and times as
// a file manager's copy does, and flushes it. Gives a descriptor that keeps the temporary
// marked in use until the caller lets go of it.
FileDescriptor copyInto(const QString &source, const QString &temporary, const QString &target)
{
    FileDescriptor from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (from.get() < 0 || ::fstat(from.get(), &info) != 0)
        throw Failure::cantRead(source, errno);
    FileDescriptor to(Leftovers::createInUse(temporary, O_WRONLY, info.st_mode & 0777));
    if (to.get() < 0)
        throw Failure::cantWrite(target, errno);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(from.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Failure::cantRead(source, errno);
        if (got == 0)
            break;
        if (int error = to.writeAll(buffer.data(), got))
            throw Failure::cantWrite(target, error);
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(to.get(), times);
    if (int error = AtomicFile::syncData(to.get()))
        throw Failure::cantWrite(target, error);
    FileDescriptor inUse(::dup(to.get()));
    if (int error = to.close())
        throw Failure::cantWrite(target, error);
    return inUse;
}

// ".kv-mirror-" and the target's name: the same on every try, so a crash's leftover is
// replaced by the next one. A name too long for that is cut short, after a digest of the
// whole name that keeps two such names of one folder apart.
QString mirrorTemporary(const QFileInfo &target)
{
    const QString &prefix = Leftovers::mirrorCopy;
    const QString name = target.fileName();
    QString temporaryName = prefix + name;
    if (temporaryName.toUtf8().size() > NAME_MAX) {
        const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
        temporaryName = prefix + QString::fromLatin1(digest) + QLatin1Char('-');
        temporaryName += UnicodeText::truncatedUtf8(name, NAME_MAX - temporaryName.toUtf8().size());
    }
    return target.absolutePath() + QLatin1Char('/') + temporaryName;
}

void copyMirror(const BackupJob &job, const TargetPlace &drive)
{
    const QFileInfo target(drive.target);
    const QString temporary = mirrorTemporary(target);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    ::unlink(temporaryName.constData());
    try {
        const FileDescriptor inUse = copyInto(job.source, temporary, drive.target);
        drive.confirm(temporary);
        if (::rename(temporaryName.constData(), QFile::encodeName(drive.target).constData()) != 0)
            throw Failure::cantWrite(drive.target, errno);
    } catch (...) {
        ::unlink(temporaryName.constData());
        throw;
    }
    if (int error = AtomicFile::syncFolder(target.absolutePath()))
        throw Failure::cantWrite(drive.target, error);
}

void copy(BackupJob &job, const TargetPlace &place)
{
    if (job.hash)
        copyHashed(job, place);
    else
        copyMirror(job, place);
}

// The job's destination opened where it is now, its mark checked: the target's folders
// are made and its file written through that folder, so nothing else receives them.
void runInDestination(BackupJob &job, const Destination &destination)
{
    DestinationFolder::Location where;
    const std::optional<DestinationFolder> folder = DestinationFolder::open(destination, &where);
    if (!folder)
        throw Failure::notOnItsDrive(job.target, where.problem(destination));
    int error = 0;
    const DestinationFolder::Place place = folder->place(job.target.sliced(destination.folder.size() + 1), error);
    if (error != 0)
        throw Failure::cantWrite(place.shown, error);
    Leftovers::sweepCopiesOnce(QFileInfo(place.shown).absolutePath());
    try {
        copy(job, {place.path});
    } catch (const Failure &failure) {
        throw failure.toldOf(place.path, place.shown);
    }
}

} // namespace

void run(BackupJob &job, const Drive &expected, const QString &mountedAt)
{
    if (job.destination && job.destination->holds(job.target) && job.target != job.destination->folder) {
        runInDestination(job, *job.destination);
        return;
    }
    const TargetDrive target(job, expected, mountedAt);
    target.makeFolder();
    Leftovers::sweepCopiesOnce(QFileInfo(target.target()).absolutePath());
    copy(job, {target.target(), [&target](const QString &path) { target.confirm(path); }});
}

} // namespace BackupCopy
