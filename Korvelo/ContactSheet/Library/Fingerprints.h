#pragma once

#include <QList>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <optional>

// What stacking needs of the photo-analysis engine (per-folder fingerprint caches, the
// grouping of frames into stacks, an ingest's running stack preparation). The launch
// installs the engine's (LibraryServices); until then, and in tests that want no prints,
// the stand-ins at the bottom compute no prints and stack nothing, so a stacked sheet
// shows every photo on its own.
namespace Fingerprints {

// One photo's cached feature print with what grouping needs; opaque to the sheet, which
// only keeps it and hands it back to stacks().
using Entry = std::any;

// The fingerprint cache of one folder (or of a project, or of a combined sheet). Safe for
// use from several threads at once.
class FolderCache
{
public:
    virtual ~FolderCache() = default;
    // The cached entry of a photo, matched by name, size and modification time.
    virtual std::optional<Entry> entry(const QString &photo) = 0;
    // Computes the entry of one photo; slow (decodes the picture).
    virtual std::optional<Entry> compute(const QString &photo) = 0;
    virtual void set(const Entry &entry, const QString &photo) = 0;
    // Writes the cache to disk.
    virtual void save() = 0;
};

// An ingest's stack preparation running for a folder.
class Preparation
{
public:
    virtual ~Preparation() = default;
    // Files prepared so far.
    virtual int done() const = 0;
    // Calls `then` on the main thread once all queued work is done and the caches saved.
    virtual void finish(std::function<void()> then) = 0;
};

// Stacks (positions of similar frames taken close together) of one optional entry per
// photo in sheet order.
using Grouping = std::function<QList<QList<int>>(const QList<std::optional<Entry>> &entries)>;

// The engine's: a folder's shared FingerprintCache, whose entries are
// FingerprintCache::Entry values, and their grouping by FingerprintCache::stacks.
std::shared_ptr<FolderCache> folderCache(const QString &folder);
// The ingest's stack preparation running for the folder (StackPreparer), or none.
std::shared_ptr<Preparation> runningPreparation(const QString &folder);
QList<QList<int>> stacks(const QList<std::optional<Entry>> &entries);

// Stand-ins until the engine is installed: a cache that holds and computes nothing, and a
// grouping that leaves every photo alone.
std::shared_ptr<FolderCache> emptyCache(const QString &folder);
QList<QList<int>> singleStacks(const QList<std::optional<Entry>> &entries);

} // namespace Fingerprints
