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
        m_store.append(std::exchange(m_pending, {}));
}

void FaceBatch::finish()
{
    const std::scoped_lock lock(m_lock);
    if (!m_pending.isEmpty())
        m_store.append(std::exchange(m_pending, {}));
}
