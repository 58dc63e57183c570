#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// A file's chunks handed in order from a thread of the ring's own, which reads them, to
// the thread that uses them, through a small ring of buffers: while one chunk is written
// or hashed the next is already being read, so the medium and the processor work at
// once instead of taking turns. The reading starts when the ring is made and stops when
// it is destroyed, wherever either side has got to.
class ChunkRing
{
public:
    // Fills `buffer` (chunkSize bytes, aligned for O_DIRECT on any block size) with the
    // next chunk and returns its length; 0 at the end. Runs on the ring's thread; what it
    // throws comes out of next() once the chunks read before it are used.
    using Reader = std::function<std::size_t(char *buffer)>;

    static constexpr std::size_t chunkSize = 8 * 1024 * 1024;

    explicit ChunkRing(Reader read);
    ~ChunkRing();
    ChunkRing(const ChunkRing &) = delete;
    ChunkRing &operator=(const ChunkRing &) = delete;

    // The next chunk, empty at the end. It stays valid until the next call, which hands
    // its buffer back to the reader. Rethrows the reader's failure in its place.
    std::span<const char> next();

private:
    // Hands a buffer back for the next ring.
    struct GiveBack
    {
        void operator()(char *bytes) const noexcept;
    };
    struct Slot
    {
        std::unique_ptr<char, GiveBack> bytes;
        std::size_t length = 0;
    };

    void readAll();
    bool fill(Slot &slot);

    Reader m_read;
    std::vector<Slot> m_slots;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Chunks read, chunks handed out, and chunks whose buffers came back: the reader
    // fills a slot only once the chunk it held came back. Guarded by m_lock, as are the
    // three below.
    std::size_t m_filled = 0;
    std::size_t m_handed = 0;
    std::size_t m_returned = 0;
    bool m_ended = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};
