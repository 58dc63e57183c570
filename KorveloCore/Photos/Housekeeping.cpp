#include "KorveloCore/Photos/Housekeeping.h"

#include "KorveloCore/Support/AppPaths.h"
#include "KorveloCore/Support/Leftovers.h"
#include "KorveloCore/Photos/ThumbCache.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Housekeeping {

namespace {

constexpr qint64 day = 86'400;
constexpr qint64 defaultKeepDays = 183;

// The runs startIfDue() started, while they run, and the request to end them early.
std::mutex runLock;
QList<QThread *> running;
std::atomic<bool> stopping = false;

// Older than the keep time; a file whose date can't be read counts as new.
bool isTooOld(const QFileInfo &file, const QDateTime &now, std::optional<qint64> keepFor)
{
    if (!keepFor)
        return false;
    const QDateTime modified = file.lastModified();
    return modified.isValid() && now.toMSecsSinceEpoch() - modified.toMSecsSinceEpoch() > *keepFor * 1000;
}

// Removes a file, adding its size to `bytes` when the removal succeeds.
bool removeCounted(const QFileInfo &file, qint64 &bytes)
{
    const qint64 size = file.exists() ? file.size() : 0;
    if (!QFile::remove(file.filePath()))
        return false;
    bytes += size;
    return true;
}

std::optional<QString> folderOf(const QString &cacheFile)
{
    QFile note(folderNote(cacheFile));
    if (!note.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(note.readAll());
    return decoder.hasError() ? std::nullopt : std::optional<QString>(text);
}

// Removes what a crash left in `folder`, once it is more than a day old.
void sweepLeftovers(const QString &folder, const QDateTime &now, Result &result)
{
    if (!QDir::isAbsolutePath(folder))
        return; // a note's text that names no folder must never mean the working folder
    const Leftovers::Swept swept = Leftovers::sweep(folder, Leftovers::prefixes(), now.addSecs(-day));
    result.leftovers += swept.files;
    result.bytes += swept.bytes;
}

void tidyCaches(const QString &support, const QDateTime &now, std::optional<qint64> keepFor, Result &result)
{
    const QDir folder(support + QStringLiteral("/Fingerprints"));
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &item : folder.entryInfoList(all, QDir::Name)) {
        if (stopping)
            return;
        if (item.suffix() != QLatin1String("json"))
            continue;
        const auto photoFolder = folderOf(item.filePath());
        const bool remove = isTooOld(item, now, keepFor) || (photoFolder && gone(*photoFolder));
        if (!remove) {
            // A folder the program has shown, where rewrites of photos and sidecars ran.
            if (photoFolder)
                sweepLeftovers(*photoFolder, now, result);
            continue;
        }
        if (removeCounted(item, result.bytes))
            ++result.caches;
        QFile::remove(folderNote(item.filePath()));
    }
    // A note whose cache is gone names nothing.
    for (const QFileInfo &item : folder.entryInfoList(all, QDir::Name)) {
        if (item.suffix() == QLatin1String("folder")
            && !QFileInfo::exists(item.dir().filePath(item.completeBaseName() + QStringLiteral(".json"))))
            QFile::remove(item.filePath());
    }
    sweepLeftovers(folder.path(), now, result);
}

// The file a safety copy protects: the copy's path below the backups folder, from "/".
QString protectedPath(const QString &backups, const QString &copy)
{
    return QDir::cleanPath(QStringLiteral("/") + QDir(backups).relativeFilePath(copy));
}

void tidySafetyCopies(const QString &support, const QDateTime &now, std::optional<qint64> keepFor, Result &result)
{
    const QString backups = support + QStringLiteral("/Sidecar backups");
    const QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QDirIterator files(backups, filters, QDirIterator::Subdirectories);
    while (files.hasNext() && !stopping) {
        files.next();
        const QFileInfo item = files.fileInfo();
        if (!item.isFile() || item.isSymLink())
            continue;
        const QString photoFolder = QFileInfo(protectedPath(backups, item.filePath())).path();
        if ((isTooOld(item, now, keepFor) || gone(photoFolder)) && removeCounted(item, result.bytes))
            ++result.safetyCopies;
    }
    // Deepest first, so a chain of folders emptied just now goes in this one pass.
    QStringList folders;
    QDirIterator dirs(backups, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                      QDirIterator::Subdirectories);
    while (dirs.hasNext())
        folders.append(dirs.next());
    sweepLeftovers(backups, now, result);
    for (const QString &folder : std::as_const(folders))
        sweepLeftovers(folder, now, result);
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QString &a, const QString &b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString &folder : folders)
        QDir().rmdir(folder); // only an empty folder goes
}

} // namespace

QString folderNote(const QString &cacheFile)
{
    const QFileInfo info(cacheFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".folder"));
}

std::optional<qint64> keepFor()
{
    Defaults &defaults = Defaults::standard();
    if (!defaults.contains(QStringLiteral("cacheKeepDays")))
        return defaultKeepDays * day;
    const auto days = defaults.integerValue(QStringLiteral("cacheKeepDays"));
    if (!days)
        return defaultKeepDays * day;
    return *days >= 1 ? std::optional<qint64>(*days * day) : std::nullopt;
}

// A folder on a drive that is unplugged is away, not gone.
bool gone(const QString &folder)
{
    return !QFileInfo::exists(folder) && Volumes::shared().drive(folder).mounted;
}

Result tidy(const QString &support, const QDateTime &now, std::optional<qint64> keep)
{
    Result result;
    tidyCaches(support, now, keep, result);
    tidySafetyCopies(support, now, keep, result);
    if (!stopping && QDir::cleanPath(support) == QDir::cleanPath(AppPaths::support())) {
        const ThumbCache::Totals trimmed = ThumbCache::trim(std::nullopt, keep, now);
        result.thumbnails = trimmed.files;
        result.bytes += trimmed.bytes;
    }
    return result;
}

bool startIfDue(const QDateTime &now)
{
    Defaults &defaults = Defaults::standard();
    const auto last = defaults.dateValue(QStringLiteral("housekeepingLast"));
    // A last run in the future (the clock was set back) counts as due: otherwise it
    // would hold housekeeping off until that date.
    const qint64 since = last && last->isValid() ? last->msecsTo(now) : -1;
    if (since >= 0 && since <= day * 1000)
        return false;
    defaults.setValue(QStringLiteral("housekeepingLast"), now);
    defaults.sync();
    // A thread of its own at the lowest priority: a shared pool thread would keep that
    // priority for the work that follows.
    QThread *thread = QThread::create([now, keep = keepFor()] { tidy(AppPaths::support(), now, keep); });
    {
        const std::scoped_lock lock(runLock);
        running.append(thread);
    }
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        {
            const std::scoped_lock lock(runLock);
            running.removeOne(thread);
        }
        thread->deleteLater();
    });
    thread->start(QThread::LowestPriority);
    return true;
}

void stop()
{
    const std::scoped_lock lock(runLock);
    stopping = true;
    for (QThread *thread : std::as_const(running))
        thread->wait();
    stopping = false;
}

} // namespace Housekeeping
