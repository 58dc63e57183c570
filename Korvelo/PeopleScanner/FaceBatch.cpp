/*
 * Gathers records under a lock, hands them to the store a batch at a time and adds up the
 * failures.
 */
#include "Korvelo/PeopleScanner/FaceBatch.h"

FaceBatch::FaceBatch(FaceStore store)
    : m_store(std::move(store))
{
}

void FaceBatch::add(std::optional<PhotoFaces> record)
{
    const std::scoped_lock lock(m_lock);
    if (record)
        m_pending.append(std::move(*record));
    if (m_pending.size() >= size)
        write();
}

std::optional<FaceBatch::Unsaved> FaceBatch::finish()
{
    const std::scoped_lock lock(m_lock);
    if (!m_pending.isEmpty())
        write();
    return m_unsaved;
}

void FaceBatch::write()
{
    // Emptied before the append, so a failed batch doesn't stay pending.
    const QList<PhotoFaces> records = std::exchange(m_pending, {});
    try {
        m_store.append(records);
    } catch (const FaceStore::Failure &failure) {
        // Later failures only add to the count: lost batches of 200 and 37 give 237.
        if (!m_unsaved)
            m_unsaved = Unsaved{0, failure.sentence()};
        m_unsaved->records += records.size();
    }
}
