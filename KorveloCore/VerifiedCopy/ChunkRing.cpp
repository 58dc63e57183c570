#include "KorveloCore/VerifiedCopy/ChunkRing.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

// One chunk being read, one being used and one spare to ride out an uneven step on
// either side, or to let a slower user (hashing) fall a chunk behind a faster one
// (writing). More buys nothing once both sides are busy, and a run copies several files
// at once, each with a ring.
constexpr std::size_t slotCount = 3;
// Buffers start on a huge page (2 MiB), which also meets any O_DIRECT alignment.
constexpr std::size_t alignment = 2 * 1024 * 1024;

// Buffers outlive their rings. A fresh 8 MiB buffer costs 2,048 page faults on first
// touch, about as long as hashing it, and a copy makes two rings per file: kept buffers
// make both rings of every copy after the first fault-free. Up to four copies' worth are
// kept, as many as run at once, and the kernel may take their memory back whenever it
// needs it (MADV_FREE): a taken page reads as zeros, which nothing here minds.
class SpareBuffers
{
public:
    static SpareBuffers &shared()
    {
        static SpareBuffers pool;
        return pool;
    }

    char *take()
    {
        {
            const std::scoped_lock lock(m_lock);
            if (!m_spare.empty()) {
                char *bytes = m_spare.back();
                m_spare.pop_back();
                return bytes;
            }
        }
        auto *bytes = static_cast<char *>(std::aligned_alloc(alignment, ChunkRing::chunkSize));
        if (!bytes)
            throw std::bad_alloc();
        // A few huge pages fault in far faster than thousands of small ones, where the
        // system hands them out.
        ::madvise(bytes, ChunkRing::chunkSize, MADV_HUGEPAGE);
        return bytes;
    }

    void giveBack(char *bytes) noexcept
    {
        ::madvise(bytes, ChunkRing::chunkSize, MADV_FREE);
        {
            const std::scoped_lock lock(m_lock);
            if (m_spare.size() < maxSpare) {
                m_spare.push_back(bytes);
                return;
            }
        }
        std::free(bytes);
    }

    ~SpareBuffers()
    {
        for (char *bytes : m_spare)
            std::free(bytes);
    }

private:
    static constexpr std::size_t maxSpare = 4 * slotCount;

    SpareBuffers() { m_spare.reserve(maxSpare); }

    std::mutex m_lock;
    std::vector<char *> m_spare;
};

} // namespace

void ChunkRing::GiveBack::operator()(char *bytes) const noexcept
{
    SpareBuffers::shared().giveBack(bytes);
}

ChunkRing::ChunkRing(Reader read, std::size_t users)
    : m_read(std::move(read))
    , m_slots(slotCount)
    , m_handed(users, 0)
    , m_returned(users, 0)
{
    for (Slot &slot : m_slots)
        slot.bytes.reset(SpareBuffers::shared().take());
    m_thread = std::thread([this] { readAll(); });
}

ChunkRing::~ChunkRing()
{
    stop();
    m_thread.join();
}

void ChunkRing::stop()
{
    {
        const std::scoped_lock lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
}

std::span<const char> ChunkRing::next(std::size_t user)
{
    std::unique_lock lock(m_lock);
    std::size_t &handed = m_handed[user];
    m_returned[user] = handed;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_filled > handed || m_ended || m_stopping; });
    if (m_stopping)
        return {};
    if (m_filled > handed) {
        const Slot &slot = m_slots[handed++ % m_slots.size()];
        return {slot.bytes.get(), slot.length};
    }
    if (m_failure)
        std::rethrow_exception(m_failure);
    return {};
}

std::size_t ChunkRing::returnedByAll() const
{
    return *std::min_element(m_returned.begin(), m_returned.end());
}

void ChunkRing::readAll()
{
    for (std::size_t chunk = 0;; ++chunk) {
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [&] { return m_stopping || chunk - returnedByAll() < m_slots.size(); });
            if (m_stopping)
                return;
        }
        if (!fill(m_slots[chunk % m_slots.size()]))
            return;
    }
}

// Reads into a slot no one else touches until it is counted as filled.
bool ChunkRing::fill(Slot &slot)
{
    std::exception_ptr failure;
    std::size_t length = 0;
    try {
        length = m_read(slot.bytes.get());
    } catch (...) {
        failure = std::current_exception();
    }
    {
        const std::scoped_lock lock(m_lock);
        slot.length = length;
        if (length > 0)
            ++m_filled;
        else
            m_ended = true;
        m_failure = failure;
    }
    m_changed.notify_all();
    return length > 0;
}
