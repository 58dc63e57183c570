#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The page cache as a photo on a card or disk meets it: for tests that check what a
// reader pulls from the disk, read-ahead included.
namespace PageCache {

// Writes `bytes` to `path`, flushes them and drops them from the cache.
bool putUncached(const QString &path, const QByteArray &bytes);
// Drops the file's clean pages from the cache.
void drop(const QString &path);
// Pages of the file in the cache at or beyond `from`; none when that can't be told.
std::optional<qint64> pagesFrom(const QString &path, qint64 from);

} // namespace PageCache
