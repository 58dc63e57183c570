#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Reading a folder's entries for the photo layer: names the rest of the program can use
// (no hidden files, no names that don't survive decoding), and the re-listing a network
// share needs before its listing can be trusted. Safe on any thread.
namespace FolderListing {

struct Item
{
    QString name;
    bool isFolder = false; // a folder itself, not a link to one
    bool isFile = false;   // a regular file itself, not a link to one
};

// One pass over the folder, in the file system's order: names not beginning with ".",
// leaving out names that are not valid UTF-8 or hold control characters (they can't be
// shown, typed or written into the program's line-based journals) and entries whose kind
// can't be read. None when the folder can't be read.
std::optional<QList<Item>> read(const QString &folder);
QStringList names(const QList<Item> &items);

// Whether the folder lies on a local disk; network shares (NFS, SMB, FUSE mounts such as
// the desktop's own share mounts) may hand out a listing that is still filling in.
bool isOnLocalVolume(const QString &folder);

// A network share's listing made trustworthy: `first`, completed by up to three more
// listings (`again`, where none counts as empty) until two listings agree in length and
// that length is the number of names seen. The result is sorted in plain text order.
QStringList settle(const QStringList &first, const std::function<std::optional<QStringList>()> &again);

// What a scan needs of one entry, read with one call that follows symbolic links.
struct Details
{
    bool isFile = false; // a regular file (a dangling link, a folder or a device is not)
    std::optional<QDateTime> modified;
};

// Reads the details of one folder's entries by name, relative to the folder, so each
// costs one step of path lookup rather than the whole path. details() may be called from
// several threads at once.
class DetailReader
{
public:
    explicit DetailReader(const QString &folder);
    ~DetailReader();
    DetailReader(const DetailReader &) = delete;
    DetailReader &operator=(const DetailReader &) = delete;

    // Nothing (not a file, no date) when the entry or the folder can't be examined.
    Details details(const QString &name) const;
    // Whether any entry can be examined: a folder that may be listed but not searched (read
    // without execute permission) lets none be.
    bool canExamine() const;

private:
    int m_folder;
};

} // namespace FolderListing
