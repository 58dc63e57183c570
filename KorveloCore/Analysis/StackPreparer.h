#pragma once

#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/FingerprintCache.h"
#include "Platform/Threads/OperationQueue.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Prepares one folder while an ingest copies into it: each verified copy's fingerprint
// cache entry, and in a project its faces and words for the faces file, so the sheet
// opens stacked and the people scan has little left to do. A file decoded for its print
// is searched for faces and words on the same preview. While it runs the preparer is
// registered for its folder, so a sheet opening the folder waits for it instead of
// printing the same files again.
//
// add() from any thread; progress(), speedUp() and finish() from the main thread; none of
// them waits for the work. Records reach the faces file in batches of 100 and the cache
// is saved every 200 files, and both again at the end.
class StackPreparer : public std::enable_shared_from_this<StackPreparer>
{
public:
    // Faces of this score or more are stored; the grouping picks its own among them later.
    static constexpr float faceScore = 0.6F;
    static constexpr int faceBatchSize = 100;
    static constexpr int cacheSaveEvery = 200;

    // A preparation of `folder` with `threads` files at once, registered for the folder
    // (replacing one registered before).
    static std::shared_ptr<StackPreparer> start(const QString &folder, int threads);
    // The preparation registered for a folder, or none.
    static std::shared_ptr<StackPreparer> running(const QString &folder);

    ~StackPreparer();
    StackPreparer(const StackPreparer &) = delete;
    StackPreparer &operator=(const StackPreparer &) = delete;

    const QString &folder() const { return m_folder; }
    // Collects faces and words into this store; set before the first add().
    void setFaces(std::shared_ptr<const FaceStore> faces);
    bool collectsFaces() const { return m_faces != nullptr; }

    void add(const QString &file);
    // (done, total)
    std::pair<int, int> progress() const;
    void speedUp(int threads);
    // After every file added so far: saves the cache, appends the last face records,
    // leaves the registry and then calls `then` on the main thread (the thread of the
    // application object). May be called more than once.
    void finish(std::function<void()> then);

private:
    StackPreparer(const QString &folder, int threads);

    void prepare(const QString &file);
    // The photo's faces file record, from the picture decoded for it.
    PhotoFaces analyse(const QString &file, const QImage &picture) const;
    void storeFaces(const QList<PhotoFaces> &records) const;
    void end(const std::function<void()> &then);

    QString m_folder;
    std::shared_ptr<FingerprintCache> m_cache;
    std::shared_ptr<const FaceStore> m_faces;
    mutable std::mutex m_lock; // guards the counts and the batch
    int m_added = 0;
    int m_done = 0;
    QList<PhotoFaces> m_faceBatch;
    // Last: destroyed first, so queued work never outlives the members it uses.
    std::unique_ptr<OperationQueue> m_queue;
};
