// Scanning folder trees and lists of photos.
#include "KorveloCore/Photos/PhotoScanner.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Photos/FolderListing.h"
#include "KorveloCore/Photos/SelectsFolders.h"
#include "Platform/Text/TextOrder.h"

namespace PhotoScanner {

namespace {

// Progress is reported when the number of found folders reaches a multiple of this: at 25, 50 and
// so on, so a tree with 24 subfolders reports nothing.
constexpr int progressStep = 25;

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The subfolders a walk may enter: real folders (links are not followed, so a walk can't
// loop), never a Selects folder.
QStringList enterableFolders(const QString &folder, const QList<FolderListing::Item> &items)
{
    QStringList folders;
    for (const FolderListing::Item &item : items) {
        if (item.isFolder && !SelectsFolders::isSelectsFolderName(item.name))
            folders.append(childPath(folder, item.name));
    }
    return folders;
}

// Every folder below `start`, depth first; none when cancelled.
std::optional<QStringList> foldersBelow(const QString &start, const std::function<bool()> &cancelled,
                                        const std::function<void(int)> &progress)
{
    QStringList found;
    QStringList pending{start};
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        // A folder that can't be listed counts as empty, so one unreadable folder doesn't end the
        // walk.
        const QList<FolderListing::Item> items = FolderListing::read(folder).value_or(QList<FolderListing::Item>());
        for (const FolderListing::Item &item : items) {
            // Asked before each item, so a long listing can be left midway. The folders found so
            // far are dropped, and the caller gets no partial list.
            if (cancelled())
                return std::nullopt;
            if (!item.isFolder || SelectsFolders::isSelectsFolderName(item.name))
                continue;
            const QString path = childPath(folder, item.name);
            found.append(path);
            pending.append(path);
            if (found.size() % progressStep == 0 && progress)
                progress(int(found.size()));
        }
    }
    return found;
}

} // namespace

QList<Photo> scan(const QString &folder, bool recursive)
{
    // This callback never cancels, so the fallback to an empty list only unwraps the optional.
    return scan(folder, recursive, [] { return false; }).value_or(QList<Photo>());
}

std::optional<QList<Photo>> scan(const QString &folder, bool recursive, const std::function<bool()> &cancelled,
                                 const std::function<void(int)> &progress)
{
    if (!recursive)
        return scan(folder);
    std::optional<QStringList> folders = foldersBelow(folder, cancelled, progress);
    if (!folders)
        return std::nullopt;
    // Only the subfolders are sorted. The starting folder is put in front afterwards, so its own
    // photos come first and the rest follow folder by folder.
    TextOrder::sortBy(*folders, [](const QString &path) { return path; });
    folders->prepend(folder);

    QList<Photo> photos;
    for (const QString &each : std::as_const(*folders)) {
        if (cancelled())
            return std::nullopt;
        photos.append(scan(each));
    }
    return photos;
}

// Searches level by level, so shallow photos are found before deep ones are looked for. Photos
// directly in `below` don't count. False means none were found within the limits, not that the
// tree has none.
bool hasPhotos(const QString &below, int maxDepth, int maxFolders)
{
    int examined = 0;
    QStringList level{below};
    for (int depth = 0; depth < maxDepth && !level.isEmpty(); ++depth) {
        QStringList next;
        for (const QString &folder : std::as_const(level)) {
            const std::optional<QList<FolderListing::Item>> items = FolderListing::read(folder);
            if (!items)
                continue;
            for (const QString &subfolder : enterableFolders(folder, *items)) {
                // Counts subfolders across all levels. With maxFolders 3, the fourth one ends the
                // search before it is scanned.
                if (++examined > maxFolders)
                    return false;
                if (!scan(subfolder).isEmpty())
                    return true;
                next.append(subfolder);
            }
        }
        level = next;
    }
    return false;
}

// Drops a JPEG when a raw photo in the list has the same stem, ignoring case, and keeps the order
// of the rest. Stems are collected in a first pass because a JPEG may come before its raw file.
QList<Photo> withoutCopies(const QList<Photo> &photos)
{
    QSet<QString> rawStems;
    for (const Photo &photo : photos) {
        if (photo.isRAW())
            rawStems.insert(FileName::stem(photo.url()).toLower());
    }
    if (rawStems.isEmpty())
        return photos;
    QList<Photo> kept;
    for (const Photo &photo : photos) {
        const bool isCopy = FileKinds::jpegExtensions().contains(FileName::lowerExtension(photo.url()))
                            && rawStems.contains(FileName::stem(photo.url()).toLower());
        if (!isCopy)
            kept.append(photo);
    }
    return kept;
}

} // namespace PhotoScanner
