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
// the threads that use them, through a small ring of buffers: while one chunk is written
// or hashed the next is already being read, so the medium and the processor work at
// once instead of taking turns. Each user (a thread that writes, one that hashes) goes
// through every chunk at its own pace, and a buffer goes back to the reader once every
// user has moved past its chunk. The reading starts when the ring is made and stops when
// it is stopped or destroyed, wherever any side has got to.
class ChunkRing
{
public:
    // Fills `buffer` (chunkSize bytes, aligned for O_DIRECT on any block size) with the
    // next chunk and returns its length; 0 at the end. Runs on the ring's thread; what it
    // throws comes out of next() once the chunks read before it are used.
    using Reader = std::function<std::size_t(char *buffer)>;

    static constexpr std::size_t chunkSize = 8 * 1024 * 1024;

    explicit ChunkRing(Reader read, std::size_t users = 1);
    ~ChunkRing();
    ChunkRing(const ChunkRing &) = delete;
    ChunkRing &operator=(const ChunkRing &) = delete;

    // The next chunk for `user` (below the count given when made), empty at the end or
    // once the ring is stopped. It stays valid until that user's next call, which lets its
    // buffer go. Rethrows the reader's failure in its place, to every user.
    std::span<const char> next(std::size_t user = 0);
    // Ends the reading and wakes every user waiting for a chunk with the end. A user that
    // leaves early (a failed write) stops the ring before the others are waited for.
    void stop();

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
    std::size_t returnedByAll() const;

    Reader m_read;
    std::vector<Slot> m_slots;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Chunks read and, for each user, chunks handed out and chunks let go: the reader
    // fills a slot only once every user let go of the chunk it held. Guarded by m_lock, as
    // are the three below.
    std::size_t m_filled = 0;
    std::vector<std::size_t> m_handed;
    std::vector<std::size_t> m_returned;
    bool m_ended = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};
