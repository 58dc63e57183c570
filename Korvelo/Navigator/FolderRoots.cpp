/*
 * Works out the top rows of the folder tree: the system disk, the drives worth showing and the
 * usual home folders. current() gathers these as Places, and findRoots() turns them into nodes,
 * reusing those it is given. A drive is shown when it is removable or when CardScanner finds a
 * card on it. Removability is judged from the mount table and sysfs without looking into the
 * drive, so only the remaining drives are searched.
 */
#include "Korvelo/Navigator/FolderRoots.h"

#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

// sysfs marks the whole disk removable; a partition ("sdb1") inherits its disk's mark.
bool kernelSaysRemovable(const QString &source)
{
    // Sources such as "proc" or "server:/share" name no block device, so sysfs has nothing to say
    // about them.
    if (!source.startsWith(QLatin1String("/dev/")))
        return false;
    // Links in /dev are resolved because sysfs lists devices by their kernel names:
    // "/dev/disk/by-label/CARD" may lead to "/dev/sdb1", which gives "sdb1".
    const QString device = QFileInfo(source).canonicalFilePath().section(QLatin1Char('/'), -1);
    // A device that no longer exists resolves to nothing, and the lookup would otherwise fall on
    // "/sys/class/block/" itself.
    if (device.isEmpty())
        return false;
    // The entry is a link into the device tree, where a partition lies inside its disk: "sdb1"
    // resolves to a path ending in "block/sdb/sdb1", whose parent is the disk.
    const QString block = QFileInfo(QStringLiteral("/sys/class/block/") + device).canonicalFilePath();
    // A partition has no "removable" file of its own, so its disk's is read next; for a whole disk
    // the first one answers. The first file that opens decides.
    for (const QString &folder : {block, QFileInfo(block).path()}) {
        QFile mark(folder + QStringLiteral("/removable"));
        if (mark.open(QIODevice::ReadOnly))
            return mark.readAll().trimmed() == "1";
    }
    return false;
}

bool inDesktopMediaFolder(const QString &mountPoint)
{
    return mountPoint.startsWith(QLatin1String("/media/")) || mountPoint.startsWith(QLatin1String("/run/media/"));
}

// A kernel's or a server's file system is never a camera card, and looking into one from
// the main thread could wait on the server, or set an automounter going.
bool mayBeCard(const MountTable::Entry &entry)
{
    static const QSet<QString> never{
        QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("cgroup"), QStringLiteral("cgroup2"),
        QStringLiteral("devpts"), QStringLiteral("mqueue"), QStringLiteral("debugfs"), QStringLiteral("tracefs"),
        QStringLiteral("securityfs"), QStringLiteral("pstore"), QStringLiteral("bpf"), QStringLiteral("configfs"),
        QStringLiteral("fusectl"), QStringLiteral("hugetlbfs"), QStringLiteral("binfmt_misc"),
        QStringLiteral("efivarfs"), QStringLiteral("rpc_pipefs"), QStringLiteral("nsfs"), QStringLiteral("autofs"),
        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"), QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("9p"), QStringLiteral("ceph"), QStringLiteral("fuse.sshfs"),
        QStringLiteral("davfs")
    };
    // Types not listed pass, so an unfamiliar local file system is still searched for a card.
    return !never.contains(entry.fileSystemType);
}

QString systemDiskName(const Volumes &volumes)
{
    // The drive's label comes first, then the name Qt reports for the root volume, then a fixed
    // word, so the row is not left without a name.
    if (const auto label = volumes.drive(QStringLiteral("/")).label)
        return *label;
    const QString name = QStorageInfo::root().name();
    return name.isEmpty() ? QStringLiteral("Computer") : name;
}

QStringList existingHomePlaces()
{
    const QDir home(QDir::homePath());
    QStringList places;
    for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                          QStandardPaths::DownloadLocation, QStandardPaths::PicturesLocation}) {
        const QString path = QDir::cleanPath(QStandardPaths::writableLocation(location));
        // An unset XDG folder falls back to the home folder itself, which is no place of its own.
        if (!path.isEmpty() && path != QDir::cleanPath(home.path()) && QFileInfo(path).isDir())
            places.append(path);
    }
    return places;
}

} // namespace

namespace FolderRoots {

Places current(const Volumes &volumes)
{
    return {systemDiskName(volumes), shownDrives(volumes.mounts()), existingHomePlaces()};
}

QStringList shownDrives(const QList<MountTable::Entry> &mounts)
{
    const QStringList removable = removableDrives(mounts);
    QList<MountTable::Entry> local = mounts;
    local.removeIf([](const MountTable::Entry &entry) { return !mayBeCard(entry); });
    QStringList candidates = CardScanner::drives(local);
    // Removable drives are shown in any case, so searching them for a card would be wasted work.
    candidates.removeIf([&](const QString &drive) { return removable.contains(drive); });
    const QStringList cards = CardScanner::cards(candidates);
    QStringList shown;
    // Walking all the mounts again, rather than joining the two lists, keeps the shown drives in
    // the order CardScanner::drives() gives.
    for (const QString &drive : CardScanner::drives(mounts))
        if (removable.contains(drive) || cards.contains(drive))
            shown.append(drive);
    return shown;
}

QStringList removableDrives(const QList<MountTable::Entry> &mounts)
{
    QStringList drives;
    for (const MountTable::Entry &entry : mounts) {
        // "/" is left out because findRoots() gives it a row of its own, and a place mounted over
        // twice is listed once.
        if (entry.mountPoint == QLatin1String("/") || drives.contains(entry.mountPoint))
            continue;
        // Either sign is enough: a disk the kernel calls fixed still counts when it is mounted
        // under "/media/".
        if (inDesktopMediaFolder(entry.mountPoint) || kernelSaysRemovable(entry.source))
            drives.append(entry.mountPoint);
    }
    return drives;
}

QList<SidebarNode::Ptr> findRoots(const QList<SidebarNode::Ptr> &keeping, const Places &places)
{
    auto node = [&](const QString &path, const QString &name) {
        const QString clean = QDir::cleanPath(path);
        // Both path and name must match, so a system disk whose label changed gets a new node with
        // the new name, while unchanged roots keep theirs.
        for (const SidebarNode::Ptr &kept : keeping)
            if (kept->path() == clean && kept->name() == name)
                return kept;
        return std::make_shared<SidebarNode>(clean, name, true);
    };
    QList<SidebarNode::Ptr> roots{node(QStringLiteral("/"), places.systemDiskName)};
    // A drive is named by the last part of its mount point: "/media/u/CARD" shows as "CARD".
    // Drives come before the home folders.
    for (const QString &path : places.drives + places.homePlaces)
        roots.append(node(path, QFileInfo(path).fileName()));
    return roots;
}

} // namespace FolderRoots
