/*
 * Keeps thumbnails as JPEG files whose names are computed from the photo's path and the variant
 * asked for, so a lookup needs no index and the folder is the only record. load() and store()
 * first ask applies() whether the policy covers the photo, then build the same name through
 * cacheFile(). A cache file's modification time doubles as its date of last use: load() refreshes
 * it and trim() deletes in its order. Policy and limit are read from the settings on each call;
 * the only thing remembered in memory is which mount points are local.
 */
#include "KorveloCore/Photos/ThumbCache.h"

#include "KorveloCore/Support/AppPaths.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace ThumbCache {

namespace {

constexpr qint64 gibibyte = qint64(1) << 30;
constexpr qint64 day = 86'400;

std::mutex volumeLock; // guards volumeLocal
// Maps a mount point to true when it is local. Callers hold volumeLock for as long as they use the
// reference or an iterator into it. Answers are never dropped, so a mount point keeps its first
// classification until the process ends.
QHash<QString, bool> &volumeLocal()
{
    static QHash<QString, bool> answers;
    return answers;
}

bool isNetworkFileSystem(const QString &type)
{
    // Matched exactly, letter case included. A FUSE file system needs its full "fuse." name here,
    // and a type not listed counts as local.
    static const QSet<QString> network{
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),          QStringLiteral("cifs"),
        QStringLiteral("smb3"),       QStringLiteral("smbfs"),         QStringLiteral("afpfs"),
        QStringLiteral("9p"),         QStringLiteral("ceph"),          QStringLiteral("glusterfs"),
        QStringLiteral("lustre"),     QStringLiteral("afs"),           QStringLiteral("davfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.rclone"),   QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.s3fs"),
    };
    return network.contains(type);
}

// Asks the mount table, without holding the lock.
bool askIsLocal(const QString &mountPoint)
{
    for (const MountTable::Entry &entry : Volumes::shared().mounts()) {
        if (entry.mountPoint == mountPoint)
            return !isNetworkFileSystem(entry.fileSystemType);
    }
    return true;
}

QString hexDigest(const QByteArray &text, int bytes)
{
    // Each byte gives two digits, so 10 bytes make 20 characters. `bytes` must not exceed the 32
    // that SHA-256 yields.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).first(bytes).toHex());
}

QString photoKey(const QString &photo)
{
    // Trailing slashes are cut so that "/a/b/" and "/a/b" share one key; a lone "/" stays. Nothing
    // else is normalised, so two different spellings of a path get two keys.
    QString path = photo;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return hexDigest(path.toUtf8(), 10);
}

std::optional<QDateTime> modificationOf(const QString &photo, const std::optional<QDateTime> &modified)
{
    // An invalid date from the caller means no date at all; the file is not asked in its place.
    if (modified)
        return modified->isValid() ? modified : std::nullopt;
    const QFileInfo info(photo);
    const QDateTime changed = info.exists() ? info.lastModified() : QDateTime();
    return changed.isValid() ? std::optional<QDateTime>(changed) : std::nullopt;
}

// The cache file of one picture: Thumbnails/P/K-V.jpg, K from the photo's path, P its
// first two digits, V from the modification second, size and display orientation.
std::optional<QString> cacheFile(const QString &photo, const std::optional<QDateTime> &modified, int maxPixel,
                                 std::optional<int> display)
{
    const auto time = modificationOf(photo, modified);
    if (!time)
        return std::nullopt;
    // Whole seconds since 1970, truncated toward zero as the variant text has always had.
    const qint64 seconds = time->toMSecsSinceEpoch() / 1000;
    // For 1,700,000,000,900 ms, 512 pixels and no orientation this gives "1700000000|512|0". An
    // absent orientation and 0 therefore share one file. Any change to this text makes every
    // picture stored before it unfindable.
    const QString variant = QStringLiteral("%1|%2|%3").arg(seconds).arg(maxPixel).arg(display.value_or(0));
    const QString key = photoKey(photo);
    return folder() + QLatin1Char('/') + key.first(2) + QLatin1Char('/') + key + QLatin1Char('-')
        + hexDigest(variant.toUtf8(), 6) + QStringLiteral(".jpg");
}

// Whether `used` lies more than `seconds` before `now`; an unknown date always does.
bool isOlder(const QDateTime &used, qint64 seconds, const QDateTime &now)
{
    // The comparison is strict: a file unused for exactly `seconds` is not yet older, nor is one
    // dated in the future.
    return !used.isValid() || now.toMSecsSinceEpoch() - used.toMSecsSinceEpoch() > seconds * 1000;
}

// Marks a hit as used, at most once a day, so trimming keeps what is still shown.
void touch(const QString &path)
{
    QFile file(path);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime used = file.fileTime(QFileDevice::FileModificationTime);
    // Setting the time needs an open file. ReadWrite leaves the contents in place, where WriteOnly
    // alone would truncate them. A failure is ignored, since it only makes the file look older to
    // trim().
    if (used.isValid() && isOlder(used, day, now) && file.open(QIODevice::ReadWrite))
        file.setFileTime(now, QFileDevice::FileModificationTime);
}

} // namespace

const QList<Policy> &policies()
{
    static const QList<Policy> all{Policy::Network, Policy::All, Policy::Off};
    return all;
}

// policy() compares the stored setting with these same texts, so the two functions must change
// together.
QString toString(Policy policy)
{
    switch (policy) {
    case Policy::All:
        return QStringLiteral("all");
    case Policy::Off:
        return QStringLiteral("off");
    case Policy::Network:
        break;
    }
    return QStringLiteral("network");
}

QString folder()
{
    return AppPaths::support() + QStringLiteral("/Thumbnails");
}

Policy policy()
{
    const QString text = Defaults::standard().stringValue(QStringLiteral("thumbCachePolicy")).value_or(QString());
    if (text == QLatin1String("all"))
        return Policy::All;
    if (text == QLatin1String("off"))
        return Policy::Off;
    return Policy::Network;
}

qint64 limitGB()
{
    const qint64 value = Defaults::standard().integerValue(QStringLiteral("thumbCacheLimitGB")).value_or(0);
    return value > 0 ? value : 10;
}

QString volume(const QString &path)
{
    const QString mountPoint = Volumes::shared().mountPoint(path);
    return mountPoint.isEmpty() ? QStringLiteral("/") : mountPoint;
}

bool isNetwork(const QString &path)
{
    const QString mountPoint = volume(path);
    {
        std::scoped_lock lock(volumeLock);
        if (const auto found = volumeLocal().constFind(mountPoint); found != volumeLocal().constEnd())
            return !*found;
    }
    // Two threads may both get here for the same mount point; each asks for itself and the later
    // insert replaces the earlier one.
    const bool local = askIsLocal(mountPoint);
    std::scoped_lock lock(volumeLock);
    volumeLocal().insert(mountPoint, local);
    return !local;
}

bool applies(const QString &path)
{
    switch (policy()) {
    case Policy::All:
        return true;
    case Policy::Off:
        return false;
    case Policy::Network:
        break;
    }
    return isNetwork(path);
}

// Looks only for the file's presence, without asking the policy or reading the contents, so load()
// can still give a null picture after this returned true.
bool has(const QString &photo, const std::optional<QDateTime> &modified, int maxPixel, std::optional<int> display)
{
    const auto file = cacheFile(photo, modified, maxPixel, display);
    return file && QFileInfo::exists(*file);
}

QImage load(const QString &photo, const std::optional<QDateTime> &modified, int maxPixel, std::optional<int> display)
{
    if (!applies(photo))
        return {};
    const auto path = cacheFile(photo, modified, maxPixel, display);
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    // Stores are not flushed to the medium, so a power cut can leave a file cut short:
    // that reads as a miss and is stored anew, never as half a picture.
    if (!bytes.endsWith("\xFF\xD9"))
        return {};
    QImage picture = ImageSource::decodeJPEG(bytes, 0);
    // Only a picture that decoded counts as used; a damaged file keeps its old date and ages out
    // through trim().
    if (!picture.isNull())
        touch(*path);
    return picture;
}

bool store(const QImage &picture, const QString &photo, const std::optional<QDateTime> &modified, int maxPixel,
           std::optional<int> display)
{
    if (picture.isNull() || !applies(photo))
        return false;
    const auto path = cacheFile(photo, modified, maxPixel, display);
    if (!path)
        return false;
    const QString subFolder = QFileInfo(*path).path();
    // The result is not checked, because a missing folder makes opening the temporary below fail.
    QDir().mkpath(subFolder);
    const QByteArray bytes = ImageSource::encodeJPEG(picture, 80);
    if (bytes.isEmpty())
        return false;
    // The temporary lies beside its target because rename() can't cross file systems. Its random
    // name keeps simultaneous stores apart, and the leading dot hides it from entries(), so it is
    // neither counted nor trimmed.
    const QString temporary = subFolder + QStringLiteral("/.") + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QStringLiteral(".jpg");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // write() may only fill QFile's buffer, so the error is looked at after close(), which flushes
    // it and can still fail on a full disk.
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // rename() replaces atomically: a reader sees the old picture or the new one.
    if (written && file.error() == QFileDevice::NoError
        && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(*path).constData()) == 0)
        return true;
    QFile::remove(temporary);
    return false;
}

void forget(const QString &photo)
{
    const QString key = photoKey(photo);
    const QDir subFolder(folder() + QLatin1Char('/') + key.first(2));
    for (const QString &name : subFolder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The key alone identifies the photo, so this one prefix covers every date, size and
        // orientation. Temporaries start with a dot and are left alone.
        if (name.startsWith(key + QLatin1Char('-')))
            QFile::remove(subFolder.filePath(name));
    }
}

QList<Entry> entries()
{
    QList<Entry> list;
    QDirIterator it(folder(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile())
            continue;
        list.append(Entry{info.filePath(), info.size(), info.lastModified()});
    }
    return list;
}

Totals size()
{
    Totals totals;
    for (const Entry &entry : entries()) {
        ++totals.files;
        totals.bytes += entry.bytes;
    }
    return totals;
}

void clear()
{
    QDir(folder()).removeRecursively();
}

Totals trim(std::optional<qint64> limit, std::optional<qint64> keepFor, const QDateTime &now)
{
    // An explicit limit of 0 is kept as 0 and lets every listed file go; only an absent one falls
    // back to the setting, where 10 becomes 10,737,418,240 bytes.
    const qint64 bytesLimit = limit.value_or(limitGB() * gibibyte);
    QList<Entry> list = entries();
    // Unknown dates sort first, as the distant past.
    std::stable_sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) {
        // Two unknown dates compare as equal, which the sort needs for a consistent order.
        if (!a.used.isValid() || !b.used.isValid())
            return !a.used.isValid() && b.used.isValid();
        return a.used < b.used;
    });
    qint64 total = 0;
    for (const Entry &entry : list)
        total += entry.bytes;
    Totals removed;
    for (const Entry &entry : list) {
        const bool tooOld = keepFor && isOlder(entry.used, *keepFor, now);
        // Stopping here is right only because the list runs from oldest to newest: once one file
        // is recent enough, so are those after it. With a limit of 100 and sizes 60, 50 and 40,
        // the total of 150 falls to 90 after the first deletion and the other two stay.
        if (total <= bytesLimit && !tooOld)
            break;
        if (QFile::remove(entry.path)) {
            ++removed.files;
            removed.bytes += entry.bytes;
        }
        // A file that won't go still leaves the count, so trimming does not run on into
        // newer files on its account.
        total -= entry.bytes;
    }
    return removed;
}

} // namespace ThumbCache
