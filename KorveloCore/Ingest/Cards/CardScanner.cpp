#include "KorveloCore/Ingest/Cards/CardScanner.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "Platform/Files/FileDescriptor.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace CardScanner {

namespace {

// Every folder the scanner looks at or into is opened without following a symbolic link,
// the card's own root and its base folder included: a link on a card (or a folder given as
// a source) must never make the ingest read files from elsewhere on the computer.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder `relative` ("/" between levels) below `root`, each level opened as a real
// folder inside the one above it; not open when a level is missing or a symbolic link.
FileDescriptor openRealFolder(const QString &root, const QString &relative, int flags)
{
    FileDescriptor folder(::open(QFile::encodeName(root).constData(), folderFlags | O_PATH));
    for (const QString &level : relative.split(QLatin1Char('/'))) {
        if (!folder.isOpen())
            break;
        folder = FileDescriptor(::openat(folder.get(), QFile::encodeName(level).constData(), flags));
    }
    return folder;
}

bool isRealFolder(const QString &root, const QString &relative)
{
    return openRealFolder(root, relative, folderFlags | O_PATH).isOpen();
}

// Camera catalogues and thumbnail indexes the camera keeps beside the photos.
bool isCatalogue(const QString &name)
{
    if (name.compare(QLatin1String("CANONMSC"), Qt::CaseInsensitive) == 0)
        return true;
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return false;
    const QStringView ext = QStringView(name).sliced(point + 1);
    return ext.compare(QLatin1String("DAT"), Qt::CaseInsensitive) == 0
           || ext.compare(QLatin1String("CTG"), Qt::CaseInsensitive) == 0;
}

QDateTime fromTimespec(const struct statx_timestamp &stamp)
{
    return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1'000'000, QTimeZone::utc());
}

// What an entry that is neither a folder nor a regular file is, as the log says it. Linux
// knows no other types; a device is one kind to the user, character or block.
struct Kind
{
    mode_t type;
    const char *text;
};
constexpr Kind kinds[] = {{S_IFLNK, "symbolic link"}, {S_IFIFO, "named pipe"}, {S_IFSOCK, "socket"},
                          {S_IFCHR, "device"},        {S_IFBLK, "device"}};
constexpr const char *symbolicLink = kinds[0].text;

QString kindOf(mode_t mode)
{
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [mode](const Kind &k) { return (mode & S_IFMT) == k.type; });
    return QLatin1String(kind != std::end(kinds) ? kind->text : "device");
}

// What a walk of a card finds: its files, the regular files with hidden names and the
// entries with plain names that are not regular files, by their shown path. Hidden folders
// are not entered.
struct Listing
{
    QList<SourceFile> files;
    QStringList hidden;
    QList<SourcePlan::Left> notFiles;
};

// Only regular files are a card's files. Every other entry (a symbolic link, a named pipe,
// a socket, a device) is known by its type alone, never opened nor entered: opening a named
// pipe waits for a writer, and a link may lead off the card. One with a plain name is
// listed apart with its kind, since it stands where a photo may have been; a hidden one is
// the computer's own.
// `folder` is an open folder whose path is `native` as bytes and `shown` as text; it stays
// open while its sub-folders are walked, so each is opened by its name inside it and never
// through a swapped-in link.
void walk(int folder, const QByteArray &native, const QString &shown, Listing &listing)
{
    std::unique_ptr<DIR, int (*)(DIR *)> dir(fdopendir(folder), closedir);
    if (!dir) {
        ::close(folder);
        return;
    }
    const int dirFd = dirfd(dir.get());
    QList<QByteArray> folders;
    while (const dirent *entry = readdir(dir.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        const bool hidden = isHiddenName(name);
        if (!hidden && isCatalogue(name))
            continue;
        struct statx info {};
        if (statx(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME, &info) != 0)
            continue;
        if (S_ISDIR(info.stx_mode)) {
            if (!hidden)
                folders.append(QByteArray(entry->d_name));
            continue;
        }
        if (!S_ISREG(info.stx_mode)) {
            if (!hidden)
                listing.notFiles.append({shown + QLatin1Char('/') + name, kindOf(info.stx_mode)});
            continue;
        }
        if (hidden) {
            listing.hidden.append(shown + QLatin1Char('/') + name);
            continue;
        }
        SourceFile file;
        file.url = shown + QLatin1Char('/') + name;
        file.nativePath = native + '/' + entry->d_name;
        file.size = (info.stx_mask & STATX_SIZE) ? std::int64_t(info.stx_size) : 0;
        file.modified = (info.stx_mask & STATX_MTIME) ? fromTimespec(info.stx_mtime)
                                                      : QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
        file.captureDate = file.modified;
        file.locked = (info.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (info.stx_attributes & STATX_ATTR_IMMUTABLE);
        listing.files.append(std::move(file));
    }
    for (const QByteArray &name : folders) {
        const int inner = ::openat(dirFd, name.constData(), folderFlags);
        if (inner >= 0)
            walk(inner, native + '/' + name, shown + QLatin1Char('/') + QFile::decodeName(name), listing);
    }
}

Listing list(const QString &url)
{
    Listing listing;
    const QString base = cardBase(url).value_or(QDir::cleanPath(url));
    const QByteArray native = QFile::encodeName(base);
    const int folder = ::open(native.constData(), folderFlags);
    if (folder >= 0)
        walk(folder, native, base, listing);
    return listing;
}

} // namespace

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> extensions = [] {
        QSet<QString> set = FileKinds::rawExtensions();
        for (const char *ext : {"jpg", "jpeg", "heic", "hif", "tif", "tiff"})
            set.insert(QLatin1String(ext));
        return set;
    }();
    return extensions;
}

std::optional<QString> cardBase(const QString &url)
{
    const QString root = QDir::cleanPath(url);
    if (isRealFolder(root, QStringLiteral("DCIM")))
        return QDir::cleanPath(root + QStringLiteral("/DCIM"));
    for (const QString &marker : VideoProject::videoCardFolders()) {
        if (isRealFolder(root, marker))
            return root;
    }
    return std::nullopt;
}

QList<SourceFile> videoBesidePhotos(const QString &url)
{
    const QString root = QDir::cleanPath(url);
    if (cardBase(root) != QDir::cleanPath(root + QStringLiteral("/DCIM")))
        return {};
    Listing listing;
    for (const QString &folder : VideoProject::videoCardFolders()) {
        const FileDescriptor opened = openRealFolder(root, folder, folderFlags);
        if (!opened.isOpen())
            continue;
        const QString shown = root + QLatin1Char('/') + folder;
        // The walk owns the folder it is given and closes it.
        const int owned = ::fcntl(opened.get(), F_DUPFD_CLOEXEC, 0);
        if (owned >= 0)
            walk(owned, QFile::encodeName(shown), shown, listing);
    }
    return listing.files;
}

bool isCard(const QString &url)
{
    return cardBase(url).has_value();
}

QStringList drives(const QList<MountTable::Entry> &mounts)
{
    QStringList mountPoints;
    for (const MountTable::Entry &entry : mounts)
        if (entry.mountPoint != QLatin1String("/") && !mountPoints.contains(entry.mountPoint))
            mountPoints.append(entry.mountPoint);
    return mountPoints;
}

QStringList mountedDrives()
{
    return drives(Volumes::shared().mounts());
}

QStringList cards(const QStringList &drives)
{
    QStringList found;
    for (const QString &drive : drives)
        if (isCard(drive))
            found.append(drive);
    return found;
}

namespace {

// Clips carry no Exif: the card's first clip names the camera (its sidecar or its own
// metadata) for the clips and their companions, so a video card is keyed to its camera.
// A photo without Exif is left alone: the clips' camera need not have taken it.
void fillVideoCamera(QList<SourceFile> &files)
{
    const std::optional<SourceFile> clip = VideoProject::firstClip(files);
    if (!clip)
        return;
    const VideoProject::Identity identity = VideoProject::identity(clip->url);
    for (SourceFile &file : files) {
        if (file.camera.isEmpty() && file.serial.isEmpty() && !imageExtensions().contains(file.ext().toLower())) {
            file.camera = identity.model;
            file.serial = identity.serial;
        }
    }
}

// The files listed, filtered by their lock flag, with their capture facts and cameras.
QList<SourceFile> withFacts(QList<SourceFile> files, IngestSettings::LockFilter lock)
{
    if (lock != IngestSettings::LockFilter::both) {
        const bool wanted = lock == IngestSettings::LockFilter::locked;
        files.removeIf([wanted](const SourceFile &file) { return file.locked != wanted; });
    }
    fillMetadata(files);
    fillVideoCamera(files);
    keyUnknownCameras(files);
    return files;
}

} // namespace

QList<SourceFile> scan(const QString &url, IngestSettings::LockFilter lock)
{
    return withFacts(list(url).files, lock);
}

QList<SourceFile> scanWithVideo(const QString &url, IngestSettings::LockFilter lock)
{
    return withFacts(list(url).files + videoBesidePhotos(url), lock);
}

QStringList hiddenFiles(const QString &url)
{
    Listing listing = list(url);
    listing.hidden.sort();
    QStringList links;
    for (const SourcePlan::Left &entry : std::as_const(listing.notFiles))
        if (entry.why == QLatin1String(symbolicLink))
            links.append(entry.url);
    links.sort();
    return listing.hidden + links;
}

QList<SourcePlan::Left> specialFiles(const QString &url)
{
    QList<SourcePlan::Left> special = list(url).notFiles;
    special.removeIf([](const SourcePlan::Left &entry) { return !isSpecialFileKind(entry.why); });
    std::sort(special.begin(), special.end(),
              [](const SourcePlan::Left &a, const SourcePlan::Left &b) { return a.url < b.url; });
    return special;
}

bool isSpecialFileKind(const QString &why)
{
    return why != QLatin1String(symbolicLink)
           && std::any_of(std::begin(kinds), std::end(kinds), [&why](const Kind &kind) { return why == QLatin1String(kind.text); });
}

bool isHiddenName(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

QList<PassedOver> passedOver(const QStringList &names)
{
    QList<PassedOver> groups{{{}, QStringLiteral("hidden name")}, {{}, QStringLiteral("symbolic link")}};
    for (const QString &name : names)
        groups[isHiddenName(name) ? 0 : 1].names.append(name);
    groups.removeIf([](const PassedOver &group) { return group.names.isEmpty(); });
    for (PassedOver &group : groups)
        if (group.names.size() > 1)
            group.reason += u's';
    return groups;
}

QString tail(const QString &serial)
{
    if (serial.startsWith(QLatin1String("model:")))
        return {};
    return serial.right(4);
}

} // namespace CardScanner
