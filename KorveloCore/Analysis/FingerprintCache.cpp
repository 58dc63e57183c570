// The cache objects, their file and the registry of open ones.
#include "KorveloCore/Analysis/FingerprintCache.h"

#include "KorveloCore/Analysis/FeaturePrint.h"
#include "KorveloCore/Analysis/StoredDate.h"
#include "KorveloCore/Photos/Housekeeping.h"
#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Files/AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <map>

std::atomic<int> FingerprintCache::previewPixels = 2048;
std::atomic<double> FingerprintCache::minLandmarkConfidence = 0.72;

namespace {

// The caches open in the process, held weakly: an object nobody holds any more is read
// afresh the next time.
struct OpenCaches
{
    std::mutex lock; // guards `caches` and the opening of caches
    std::map<QString, std::weak_ptr<FingerprintCache>> caches;
};

OpenCaches &openCaches()
{
    static OpenCaches open;
    return open;
}

// Sets the modification time to now. The existence test matters because opening for reading and
// writing would create an empty file; that mode also keeps the contents, where opening for writing
// alone would truncate them.
void touch(const QString &file)
{
    QFile existing(file);
    if (existing.exists() && existing.open(QIODevice::ReadWrite))
        existing.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

// The cache file is named by a digest, from which the folder can't be recovered, so the note
// beside it holds the folder's path. A note already there is left alone.
void writeFolderNote(const QString &cacheFile, const QString &folder)
{
    const QString note = Housekeeping::folderNote(cacheFile);
    if (QFileInfo::exists(note))
        return;
    QDir().mkpath(QFileInfo(cacheFile).absolutePath());
    try {
        AtomicFile::write(note, FingerprintCache::canonicalPath(folder).toUtf8());
    } catch (const AtomicFile::Failure &) {
        // Without its note the cache is swept as an orphan and made again: no loss.
    }
}

// Only the date is required; print and version may be absent. A member that is present but
// malformed fails the entry, and with it the whole file in parse.
std::optional<FingerprintCache::Entry> entryFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue date = object.value(QLatin1String("date"));
    if (!date.isDouble())
        return std::nullopt;
    FingerprintCache::Entry entry{StoredDate::fromSeconds(date.toDouble()), std::nullopt, std::nullopt};
    if (const QJsonValue print = object.value(QLatin1String("print")); !print.isUndefined()) {
        if (!print.isString())
            return std::nullopt;
        const auto decoded = QByteArray::fromBase64Encoding(print.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !FeaturePrint::isPrint(*decoded))
            return std::nullopt;
        entry.print = *decoded;
    }
    if (const QJsonValue version = object.value(QLatin1String("version")); !version.isUndefined()) {
        // The fallback 0.5 is not a whole number, so a version that isn't a number fails the same
        // test as 2.5 does, while 3 passes.
        const double number = version.toDouble(0.5);
        if (!version.isDouble() || number != std::trunc(number))
            return std::nullopt;
        entry.version = int(number);
    }
    return entry;
}

} // namespace

QDateTime FingerprintCache::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

// Resolves links even for a folder that doesn't exist, by resolving the part that does and putting
// the rest back. If /data/link points to /disk and holds no a, /data/link/a/b sets aside b, then
// a, resolves /data/link and returns /disk/a/b.
QString FingerprintCache::canonicalPath(const QString &folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    // Stops at a single slash: cutting /a further would leave an empty path.
    while (!QFileInfo::exists(path) && path.count(QLatin1Char('/')) >= 2) {
        const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
        missing.prepend(path.mid(cut + 1));
        path.truncate(cut);
    }
    // canonicalFilePath() is empty for a path that doesn't exist; the cleaned absolute path then
    // stands.
    if (const QString resolved = QFileInfo(path).canonicalFilePath(); !resolved.isEmpty())
        path = resolved;
    for (const QString &component : std::as_const(missing))
        path += QLatin1Char('/') + component;
    return QDir::cleanPath(path);
}

// The first eight bytes of the digest give a name of 16 hex digits. Hashing the canonical path
// lets a folder and a link to it share one cache file.
QString FingerprintCache::folderCacheURL(const QString &folder)
{
    const QByteArray digest = QCryptographicHash::hash(canonicalPath(folder).toUtf8(), QCryptographicHash::Sha256);
    return AppPaths::support() + QStringLiteral("/Fingerprints/") + QString::fromLatin1(digest.first(8).toHex())
        + QStringLiteral(".json");
}

// Callers asking for the same folder get the same object while anyone holds it, so they see each
// other's entries. The registry stays locked while the file is read, so two callers can't each
// load a copy.
std::shared_ptr<FingerprintCache> FingerprintCache::folderCache(const QString &folder)
{
    const QString file = folderCacheURL(folder);
    OpenCaches &open = openCaches();
    const std::scoped_lock guard(open.lock);
    // This must come before the slot is taken: a new slot holds an empty pointer, which counts as
    // expired, and erasing it would leave the reference dangling.
    std::erase_if(open.caches, [](const auto &entry) { return entry.second.expired(); });
    std::weak_ptr<FingerprintCache> &slot = open.caches[file];
    if (std::shared_ptr<FingerprintCache> live = slot.lock())
        return live;
    // So the housekeeping, which judges age by this date, keeps a cache in use.
    touch(file);
    writeFolderNote(file, folder);
    auto cache = std::make_shared<FingerprintCache>(file);
    slot = cache;
    return cache;
}

// A photo of 2048 bytes named a.jpg and modified at 9500 ms gets a.jpg|2048|9; a missing one gets
// a.jpg|0|0. A change of size or of the modification second gives a new key, so the old entry is
// no longer found. The photo's folder is not part of the key.
QString FingerprintCache::key(const QString &photo)
{
    const QFileInfo info(photo);
    const QDateTime modified = info.lastModified();
    // Division truncates toward zero, as the key's whole seconds do.
    const qint64 seconds = info.exists() && modified.isValid() ? modified.toMSecsSinceEpoch() / 1000 : 0;
    return info.fileName() + QLatin1Char('|') + QString::number(info.exists() ? info.size() : 0) + QLatin1Char('|')
        + QString::number(seconds);
}

QHash<QString, FingerprintCache::Entry> FingerprintCache::parse(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return {};
    const QJsonObject stored = document.object();
    QHash<QString, Entry> entries;
    for (auto member = stored.begin(); member != stored.end(); ++member) {
        // One entry that fails to read makes the whole file untrustworthy.
        const std::optional<Entry> entry = entryFromJson(member.value());
        if (!entry)
            return {};
        entries.insert(member.key(), *entry);
    }
    return entries;
}

// The inverse of parse. The print is bytes, which JSON can't hold, so it goes in as base64; an
// absent print or version writes no member, which reads back as none.
QByteArray FingerprintCache::serialise(const QHash<QString, Entry> &entries)
{
    QJsonObject stored;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        QJsonObject object{{QStringLiteral("date"), StoredDate::seconds(entry->date)}};
        if (entry->print)
            object.insert(QStringLiteral("print"), QString::fromLatin1(entry->print->toBase64()));
        if (entry->version)
            object.insert(QStringLiteral("version"), *entry->version);
        stored.insert(entry.key(), object);
    }
    return QJsonDocument(stored).toJson(QJsonDocument::Compact);
}

// A file that can't be opened or parsed leaves the cache empty. Later changes stay in memory until
// save is called.
FingerprintCache::FingerprintCache(const QString &url)
    : m_url(url)
{
    QFile file(url);
    if (file.open(QIODevice::ReadOnly))
        m_entries = parse(file.readAll());
}

std::optional<FingerprintCache::Entry> FingerprintCache::entry(const QString &photo) const
{
    // Building the key asks the file system about the photo, so it is done before locking and
    // other threads don't wait for the disk.
    const QString photoKey = key(photo);
    const std::scoped_lock guard(m_lock);
    const auto found = m_entries.constFind(photoKey);
    // An entry of another version reads as absent, though it stays in the map until set replaces
    // it under the same key.
    if (found == m_entries.cend() || found->version != version)
        return std::nullopt;
    return *found;
}

// The entry is stored as given, so the caller must fill in its version, or entry() will not return
// it.
void FingerprintCache::set(const Entry &entry, const QString &photo)
{
    const QString photoKey = key(photo);
    const std::scoped_lock guard(m_lock);
    m_entries.insert(photoKey, entry);
}

void FingerprintCache::save() const
{
    // The map is copied under the lock and written after it is released, so lookups go on during
    // the slow write. Entries set after the copy wait for the next save.
    QHash<QString, Entry> entries;
    {
        const std::scoped_lock guard(m_lock);
        entries = m_entries;
    }
    QDir().mkpath(QFileInfo(m_url).absolutePath());
    try {
        AtomicFile::write(m_url, serialise(entries));
    } catch (const AtomicFile::Failure &) {
        // The prints stay in memory; the next save, or the next opening, makes them again.
    }
}
