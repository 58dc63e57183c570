#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// Small JPEG pictures of photos kept on this computer's own disk ("Thumbnails" in the
// support folder), so a folder on a slow drive — above all a network share — shows its
// thumbnails at once the next time. A picture is found again only for the same path,
// modification second, pixel size and display orientation; a changed photo simply misses.
//
// Thread safety: every function may be called from any thread, several at once. Cache
// files need no lock (a store writes a hidden temporary and renames it into place); only
// the remembered locality of volumes is shared, under a lock never held while the file
// system is asked.
namespace ThumbCache {

// For which photos thumbnails are kept: those on network drives, on every drive, or none.
enum class Policy { Network, All, Off };
// In their order: network, all, off.
const QList<Policy> &policies();
QString toString(Policy policy); // "network", "all", "off"

// The size assumed for one cached thumbnail, to tell how many photos a limit holds.
inline constexpr qint64 bytesPerPhoto = 36'864;

// "Thumbnails" in the support folder.
QString folder();
// "thumbCachePolicy"; absent, empty or unknown counts as Network.
Policy policy();
// "thumbCacheLimitGB"; 0, negative or absent counts as 10.
qint64 limitGB();

// The mount point of the file system holding the file.
QString volume(const QString &path);
// Whether that file system is a network one (NFS, SMB, SSHFS and the like). Asked once
// per volume per process; a volume that can't be asked counts as local.
bool isNetwork(const QString &path);
// Whether the policy keeps thumbnails for this file.
bool applies(const QString &path);

// `modified` is the photo's modification time when the caller has it, else it is read
// from the file; `display` the EXIF orientation the picture was turned to, absent for the
// file's own. Without a modification time nothing is found or written.
bool has(const QString &photo, const std::optional<QDateTime> &modified, int maxPixel, std::optional<int> display);
// Null when the policy does not apply, on a miss, or when the cached file is unreadable.
// A hit last used more than a day ago is marked as used now.
QImage load(const QString &photo, const std::optional<QDateTime> &modified, int maxPixel, std::optional<int> display);
// Keeps `picture` exactly as given (no scaling, no turning); true when the file is in place.
bool store(const QImage &picture, const QString &photo, const std::optional<QDateTime> &modified, int maxPixel,
           std::optional<int> display);
// Removes every cached variant of the photo.
void forget(const QString &photo);

struct Entry
{
    QString path;
    qint64 bytes = 0;
    QDateTime used; // the file's modification time; invalid when unknown (the distant past)
};

struct Totals
{
    qint64 files = 0;
    qint64 bytes = 0;
    friend bool operator==(const Totals &, const Totals &) = default;
};

// Every visible cache file.
QList<Entry> entries();
Totals size();
// Removes the whole cache; the next store creates it again.
void clear();
// Deletes least recently used files first until the cache fits `limit` bytes (the
// setting's limit when absent) and, with `keepFor` seconds, every file unused that long.
// Gives what it deleted; a file that can't be removed is not counted.
Totals trim(std::optional<qint64> limit, std::optional<qint64> keepFor, const QDateTime &now);

} // namespace ThumbCache
