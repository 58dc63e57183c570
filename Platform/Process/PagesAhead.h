#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// The pages of a fresh buffer faulted in on other cores while one writer fills it from
// its start to its end (a decoder's rows). Each first write to a fresh page costs the
// writer a fault and the kernel's zeroing of the page: for a full-size photo, 96 MB, that
// is a large share of a decode that otherwise runs on one core alone. Helper threads take
// the buffer in chunks from its start, staying ahead of the writer, ask the kernel to map
// each chunk writable (MADV_POPULATE_WRITE) and read a byte of each of its pages: pages
// already written are left as they are, so the writer's bytes are never changed. Buffers
// below `worthFrom` bytes get no helpers: their faults cost less than starting threads,
// unless the writer comes later than the helpers, whose work then costs it nothing (a
// window's first paint). Kernels without the call (before 5.14) leave the writer to fault
// its pages as before.
//
// Thread: made and destroyed by the writer's thread; the destructor stops the helpers and
// waits for them, so the buffer must outlive the object.
class PagesAhead
{
public:
    static constexpr std::size_t worthBytes = std::size_t(32) << 20;

    PagesAhead(void *buffer, std::size_t bytes, std::size_t worthFrom = worthBytes);
    ~PagesAhead();
    PagesAhead(const PagesAhead &) = delete;
    PagesAhead &operator=(const PagesAhead &) = delete;

    // Reads one byte of `page`, changing nothing. A virtual machine that keeps its own copy
    // of the page tables traps each page's first access to its host even once the kernel
    // mapped the page, 5–6 µs a page: read on a helper thread, the trap is taken there.
    // The read is for the page's sake, never the byte's, so the sanitizers leave it unchecked:
    // the byte may be one a decoder is writing, or lie in the poisoned bytes around a global.
    static void readPage(char *page);

private:
    void faultChunks();

    char *m_start = nullptr;
    char *m_end = nullptr;
    std::atomic<std::size_t> m_nextChunk = 0;
    std::atomic<bool> m_stopped = false;
    std::vector<std::thread> m_helpers;
};
