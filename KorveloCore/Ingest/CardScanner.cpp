/*
 * Lists the files of a card or folder and prepares them for ingest. scan() picks the base folder,
 * walks it, drops files by lock flag, then has the capture facts and camera keys filled in. The
 * filter comes first so that no metadata is read for dropped files, and keyUnknownCameras() comes
 * last because it needs the camera names that fillMetadata() sets.
 */
#include "KorveloCore/Ingest/CardScanner.h"

#include "KorveloCore/Imaging/FileKinds.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace CardScanner {

namespace {

bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}

// Camera catalogues and thumbnail indexes the camera keeps beside the photos.
bool isSkipped(const QString &name)
{
    // The point test also drops "." and "..", which readdir() returns; without it walk() would
    // enter the same folder again and again.
    if (name.startsWith(QLatin1Char('.')) || name.compare(QLatin1String("CANONMSC"), Qt::CaseInsensitive) == 0)
        return true;
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return false;
    const QStringView ext = QStringView(name).sliced(point + 1);
    return ext.compare(QLatin1String("DAT"), Qt::CaseInsensitive) == 0
           || ext.compare(QLatin1String("CTG"), Qt::CaseInsensitive) == 0;
}

// Cuts the nanoseconds to whole milliseconds: 5 s and 250,000,000 ns give 5250 ms.
QDateTime fromTimespec(const struct statx_timestamp &stamp)
{
    return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1'000'000, QTimeZone::utc());
}

// Symbolic links are neither entered nor listed: only regular files are a card's files.
void walk(const QString &folder, QList<SourceFile> &files)
{
    const QByteArray encoded = QFile::encodeName(folder);
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(encoded.constData()), closedir);
    if (!dir)
        return;
    const int dirFd = dirfd(dir.get());
    QStringList folders;
    while (const dirent *entry = readdir(dir.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        if (isSkipped(name))
            continue;
        struct statx info {};
        // With AT_SYMLINK_NOFOLLOW a link is described as itself, so it passes neither the folder
        // test nor the regular file test below. An entry that cannot be read is left out, and the
        // walk goes on.
        if (statx(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME, &info) != 0)
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (S_ISDIR(info.stx_mode)) {
            folders.append(path);
            continue;
        }
        if (!S_ISREG(info.stx_mode))
            continue;
        SourceFile file;
        file.url = path;
        // The mask tells which fields the file system filled in; a missing size becomes 0 and a
        // missing time the epoch.
        file.size = (info.stx_mask & STATX_SIZE) ? std::int64_t(info.stx_size) : 0;
        file.modified = (info.stx_mask & STATX_MTIME) ? fromTimespec(info.stx_mtime)
                                                      : QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
        // Stands in until fillMetadata() finds an Exif date, and stays when there is none.
        file.captureDate = file.modified;
        // Both words must carry the bit: the mask says that the file system reports the flag at
        // all, the other that it is set. Where it is not reported, the file counts as unlocked.
        file.locked = (info.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (info.stx_attributes & STATX_ATTR_IMMUTABLE);
        files.append(std::move(file));
    }
    // Closed before the sub-folders are walked, so a deep tree never holds more than one folder
    // open at a time.
    dir.reset();
    for (const QString &path : folders)
        walk(path, files);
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

// DCIM wins over the video markers and is itself the base, so "/media/a" gives "/media/a/DCIM".
// With a marker folder such as XDROOT alone, the base is the root, "/media/a".
std::optional<QString> cardBase(const QString &url)
{
    const QDir root(url);
    if (isFolder(root.filePath(QStringLiteral("DCIM"))))
        return QDir::cleanPath(root.filePath(QStringLiteral("DCIM")));
    for (const char *marker :
         {"PRIVATE/M4ROOT", "PRIVATE/AVCHD", "AVCHD", "XDROOT", "CONTENTS", "CLIPS001", "PRIVATE/XDROOT"}) {
        if (isFolder(root.filePath(QLatin1String(marker))))
            return QDir::cleanPath(url);
    }
    return std::nullopt;
}

bool isCard(const QString &url)
{
    return cardBase(url).has_value();
}

QList<SourceFile> scan(const QString &url, IngestSettings::LockFilter lock)
{
    QList<SourceFile> files;
    walk(cardBase(url).value_or(QDir::cleanPath(url)), files);
    if (lock != IngestSettings::LockFilter::both) {
        const bool wanted = lock == IngestSettings::LockFilter::locked;
        files.removeIf([wanted](const SourceFile &file) { return file.locked != wanted; });
    }
    fillMetadata(files);
    keyUnknownCameras(files);
    return files;
}

// A "model:" key from keyUnknownCameras() is no real serial and has no tail. "0123456" gives
// "3456", and a serial of four characters or fewer comes back whole.
QString tail(const QString &serial)
{
    if (serial.startsWith(QLatin1String("model:")))
        return {};
    return serial.right(4);
}

} // namespace CardScanner
