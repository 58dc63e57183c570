#pragma once

#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/PhotoFaces.h"

#include <QList>
#include <QString>

#include <mutex>
#include <optional>

// The records one people scan has read but not yet written: they reach the faces file in
// batches, since a wedding's thousands of photos appended one line at a time would
// rewrite the end of a large file thousands of times.
//
// Thread safety: add() from any number of threads; a full batch is written while the
// batch's lock is held, so the appends of one scan never overlap.
class FaceBatch
{
public:
    static constexpr qsizetype size = 200;

    // What the faces file missed: the records of batches that couldn't be written, and the
    // first failure's sentence. A failed batch is not written again; its photos have no
    // record, so the next scan reads them again.
    struct Unsaved
    {
        qsizetype records = 0;
        QString reason;
    };

    explicit FaceBatch(FaceStore store);

    // Keeps the record (a photo that couldn't be loaded has none) and writes the pending
    // records once a whole batch has gathered.
    void add(std::optional<PhotoFaces> record);
    // Writes whatever is still pending; returns what the scan's writes missed, if anything.
    std::optional<Unsaved> finish();

private:
    // Expects m_lock held.
    void write();

    FaceStore m_store;
    std::mutex m_lock;
    QList<PhotoFaces> m_pending;
    std::optional<Unsaved> m_unsaved;
};
