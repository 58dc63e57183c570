#include "KorveloCore/Metadata/OwnWrites.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace OwnWrites {

namespace {

// Past this many entries a note forgets those older than a minute. Busy batches may keep
// more: entries younger than a minute are never dropped.
constexpr qsizetype pruneAbove = 2000;
constexpr auto keepFor = std::chrono::seconds(60);

std::mutex tableLock;

QHash<QString, Clock::time_point> &table()
{
    static QHash<QString, Clock::time_point> at;
    return at;
}

// The file's path with symbolic links resolved. A file that is not there yet (a rewrite
// noted before its rename) resolves through its folder.
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

} // namespace

void note(const QString &path)
{
    note(path, Clock::now());
}

bool recent(const QString &path, double seconds)
{
    return recent(path, seconds, Clock::now());
}

void note(const QString &path, Clock::time_point now)
{
    const QString key = fileKey(path);
    std::scoped_lock lock(tableLock);
    QHash<QString, Clock::time_point> &at = table();
    at.insert(key, now);
    if (at.size() > pruneAbove)
        at.removeIf([now](QHash<QString, Clock::time_point>::iterator entry) { return now - entry.value() >= keepFor; });
}

bool recent(const QString &path, double seconds, Clock::time_point now)
{
    const QString key = fileKey(path);
    std::scoped_lock lock(tableLock);
    const auto found = table().constFind(key);
    if (found == table().constEnd())
        return false;
    return std::chrono::duration<double>(now - *found).count() < seconds;
}

} // namespace OwnWrites
