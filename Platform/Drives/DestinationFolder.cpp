/*
 * Finds a chosen folder again, proves it is the same one and opens places below it for writing.
 * Paths are walked one component at a time without following links, and the mark and file system
 * id are read through the descriptor that walk ends in. The chosen path is tried first, then the
 * same place below other mounts; only a full match hands its descriptor on. From then on folders
 * are made and files addressed relative to that descriptor, while the path text serves messages
 * and the check that it still leads there.
 */
#include "Platform/Drives/DestinationFolder.h"

#include "Platform/Drives/DestinationMark.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Drives/FileSystemId.h"
#include "Platform/Drives/Volumes.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Found = DestinationFolder::Location::Found;

// Enters `parts` one by one from the folder open as `from`, never following a link: the
// last is opened for reading, the others only as places on the way. A link among them
// gives ELOOP. Sets `error` to 0 or the errno value.
FileDescriptor enter(int from, const QStringList &parts, int &error)
{
    // Opening "." gives a descriptor of its own, so `from` stays the caller's, and with no parts
    // the result is the starting folder itself.
    FileDescriptor current(::openat(from, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (qsizetype i = 0; current.isOpen() && i < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts[i]);
        // A folder passed on the way needs only search permission with O_PATH. For "Job/Day 1",
        // "Job" is opened that way and "Day 1" for reading.
        const int access = i + 1 == parts.size() ? O_RDONLY : O_PATH;
        FileDescriptor next(::openat(current.get(), name.constData(), access | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isOpen()) {
            // Saved at once, because the fstatat below may overwrite errno.
            error = errno;
            struct stat info;
            // With O_DIRECTORY a link can fail as ENOTDIR, the same as a plain file, so the entry
            // itself is looked at to report ELOOP for a link.
            if (::fstatat(current.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
                error = ELOOP;
            return next;
        }
        current = std::move(next);
    }
    error = current.isOpen() ? 0 : errno;
    return current;
}

QStringList partsOf(const QString &path)
{
    // Empty parts are dropped, so the leading slash and doubled ones add no names: "/media//card"
    // gives "media" and "card".
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Starts at "/", so a link anywhere in `folder` is refused; this is why the chosen path has to be
// canonical.
FileDescriptor openWithoutLinks(const QString &folder, int &error)
{
    const FileDescriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return enter(root.get(), partsOf(folder), error);
}

// Whether the folder at `place` is `expected`; opened as `opened` when it is, and
// `marked` told whether a folder there carries a mark.
Found check(const QString &place, const Destination &expected, FileDescriptor &opened, bool &marked)
{
    int error = 0;
    FileDescriptor folder = openWithoutLinks(place, error);
    // A link in the path means something was put in the folder's place; any other failure to open
    // counts as the drive being away.
    if (!folder.isOpen())
        return error == ELOOP ? Found::another : Found::away;
    const std::optional<QString> mark = DestinationMark::readAt(folder.get());
    marked = mark.has_value();
    // Without a remembered file system id the mark alone decides.
    const bool itsDrive = !expected.fileSystem || FileSystemId::ofFolder(folder.get()) == expected.fileSystem;
    // A wrong or missing mark is judged by the drive first: on a foreign drive it is `otherDrive`
    // either way, and only on the right one does it matter whether another mark is there or none.
    if (mark != expected.mark)
        return !itsDrive ? Found::otherDrive : mark ? Found::another : Found::unmarked;
    if (!itsDrive)
        return Found::copy;
    // Handed over only on a full match, so find() can pass the same `opened` to one check after
    // another.
    opened = std::move(folder);
    return Found::here;
}

// The same place on the destination's drive below the other local mounts: a drive
// mounted elsewhere now.
QStringList placesElsewhere(const Destination &expected)
{
    QStringList places;
    if (expected.mountPoint == QLatin1String("/"))
        return places; // the system disk is not mounted anywhere else
    const QString below = expected.placeOnDrive();
    for (const MountTable::Entry &entry : Volumes::shared().mounts()) {
        if (!Volumes::mayHoldDrives(entry))
            continue;
        // A folder chosen as "/media/card/Job" on the mount "/media/card" is looked for at
        // "/mnt/usb/Job" when a drive is mounted at "/mnt/usb".
        const QString place = below.isEmpty() ? entry.mountPoint : entry.mountPoint + QLatin1Char('/') + below;
        // The chosen path was already checked by find(), and one mount point can be listed more
        // than once.
        if (place != expected.folder && !places.contains(place))
            places.append(place);
    }
    return places;
}

// Tries the chosen path, then the other mounts, and stops at the first full match, so a copy at
// the chosen path doesn't hide the real folder mounted elsewhere.
DestinationFolder::Location find(const Destination &expected, FileDescriptor &opened)
{
    bool marked = false;
    const Found atItsPlace = check(expected.folder, expected, opened, marked);
    if (atItsPlace == Found::here)
        return {Found::here, expected.folder, true};
    for (const QString &place : placesElsewhere(expected)) {
        // Kept apart from `marked`, which must go on describing the chosen place if nothing
        // matches.
        bool markedThere = false;
        if (check(place, expected, opened, markedThere) == Found::here)
            return {Found::here, place, true};
    }
    // The reason reported is the one found at the chosen place; near misses on other mounts are
    // not mentioned.
    return {atItsPlace, expected.folder, marked};
}

} // namespace

QString DestinationFolder::Location::problem(const Destination &expected) const
{
    const QString waiting = QStringLiteral("Waiting for \"%1\": ").arg(expected.name());
    switch (found) {
    case Found::here:
        break;
    case Found::away:
        return waiting
            + QStringLiteral("%1 is not there, so its drive is not plugged in, and nothing is written until it is.").arg(folder);
    case Found::unmarked:
        return waiting
            + QStringLiteral("the folder at %1 lacks the file %2 that marked it as the folder chosen, and nothing is "
                             "written to it. If it is that folder, choose it again.")
                  .arg(folder, DestinationMark::fileName);
    case Found::another:
        return waiting
            + QStringLiteral("the folder at %1 is another folder put in its place, and nothing is written to it.")
                  .arg(folder);
    case Found::otherDrive:
        return waiting
            + QStringLiteral("the folder at %1 is not on the drive it was chosen on: that drive is not plugged in, or "
                             "another drive is in its place. Nothing is written to it until its own drive is back.")
                  .arg(folder);
    case Found::copy:
        return waiting
            + QStringLiteral("the folder at %1 is a copy of it on another drive, and nothing is written to it.").arg(folder);
    }
    return {};
}

DestinationFolder::DestinationFolder(QString path, FileDescriptor folder)
    : m_path(std::move(path))
    , m_folder(std::move(folder))
{
}

DestinationFolder::Location DestinationFolder::locate(const Destination &expected)
{
    FileDescriptor opened;
    return find(expected, opened);
}

std::optional<DestinationFolder> DestinationFolder::open(const Destination &expected, Location *where)
{
    FileDescriptor opened;
    const Location location = find(expected, opened);
    // Filled in on success too, where its folder may differ from the chosen path.
    if (where)
        *where = location;
    if (!location.isHere())
        return std::nullopt;
    return DestinationFolder(location.folder, std::move(opened));
}

bool DestinationFolder::isStillThere() const
{
    int error = 0;
    const FileDescriptor now = openWithoutLinks(m_path, error);
    struct stat opened;
    struct stat found;
    // An inode number is unique only within its file system, so both numbers must agree. After an
    // unmount the path may still open, but as the bare mount point folder on another device.
    return now.isOpen() && ::fstat(m_folder.get(), &opened) == 0 && ::fstat(now.get(), &found) == 0
        && opened.st_dev == found.st_dev && opened.st_ino == found.st_ino;
}

FileDescriptor DestinationFolder::openBelow(const QString &relative, int &error) const
{
    if (!relative.isEmpty()) {
        error = DurableFolders::makeAt(m_folder.get(), m_path, m_path + QLatin1Char('/') + relative,
                                       DurableFolders::Links::refuse);
        if (error != 0)
            return FileDescriptor();
    }
    // The walk is done afresh after the folders are made, so a link swapped in meanwhile still
    // gives ELOOP.
    return enter(m_folder.get(), partsOf(relative), error);
}

QString DestinationFolder::through(const FileDescriptor &folder, const QString &name)
{
    // Valid only in this process and while `folder` stays open: once closed, its number can be
    // given to another file.
    return QStringLiteral("/proc/self/fd/%1/").arg(folder.get()) + name;
}

DestinationFolder::Place DestinationFolder::place(const QString &relativeFile, int &error) const
{
    // "Job/Day 1/IMG_0001.CR3" splits into "Job/Day 1" and "IMG_0001.CR3". Without a slash the
    // index is -1, so the folder is empty and the name starts at 0.
    const qsizetype slash = relativeFile.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : relativeFile.left(slash);
    const QString name = relativeFile.sliced(slash + 1);
    Place place{openBelow(folder, error), {}, m_path + QLatin1Char('/') + relativeFile};
    // On failure `path` stays empty while `shown` is already set, so the user can still be told
    // which file it was.
    if (place.folder.isOpen())
        place.path = through(place.folder, name);
    return place;
}
