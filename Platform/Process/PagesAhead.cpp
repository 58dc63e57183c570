#include "Platform/Process/PagesAhead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

// ThreadSanitizer checks atomic accesses even in the functions it leaves uninstrumented: only
// its runtime's annotations (declared by no header) hide a read from it.
#ifdef __has_feature
#if __has_feature(thread_sanitizer)
extern "C" void AnnotateIgnoreReadsBegin(const char *file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char *file, int line);
#define KORVELO_THREAD_SANITIZER
#endif
#endif

namespace {

// Large enough that a helper's call covers many pages, small enough that the first chunk
// is ready before the writer reaches its end.
constexpr std::size_t chunkBytes = std::size_t(2) << 20;

// Three helpers fault faster than a decoder writes; more would only take cores from the
// rest of the program.
constexpr unsigned helperCount = 3;

// Reads each page of a chunk once (readPage), which leaves the writer's bytes alone.
void readEachPage(char *start, std::size_t bytes)
{
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < bytes; at += page)
        PagesAhead::readPage(start + at);
}

char *pageAligned(char *address, bool up)
{
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    return reinterpret_cast<char *>(up ? (value + page - 1) / page * page : value / page * page);
}

} // namespace

__attribute__((no_sanitize("address"))) void PagesAhead::readPage(char *page)
{
#ifdef KORVELO_THREAD_SANITIZER
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
    // (the compiler's own atomic load: std::atomic_ref's would be a function of its own, checked)
    (void)__atomic_load_n(page, __ATOMIC_RELAXED);
#ifdef KORVELO_THREAD_SANITIZER
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
}

PagesAhead::PagesAhead(void *buffer, std::size_t bytes, std::size_t worthFrom)
{
    if (bytes < worthFrom)
        return;
    // Only whole pages inside the buffer: the ones it shares at its edges belong partly
    // to others, and the writer faults those two itself.
    m_start = pageAligned(static_cast<char *>(buffer), true);
    m_end = pageAligned(static_cast<char *>(buffer) + bytes, false);
    const unsigned helpers = std::min(helperCount, std::max(1U, std::thread::hardware_concurrency()) - 1);
    // A process out of threads decodes with the helpers it got: the writer faults what
    // they leave itself. Room is made first, so no thread is ever dropped unjoined.
    m_helpers.reserve(helpers);
    try {
        for (unsigned i = 0; i < helpers; ++i)
            m_helpers.emplace_back([this] { faultChunks(); });
    } catch (const std::system_error &) {
    }
}

PagesAhead::~PagesAhead()
{
    // The writer is done: whatever the helpers have not reached it faulted itself.
    m_stopped = true;
    for (std::thread &helper : m_helpers)
        helper.join();
}

void PagesAhead::faultChunks()
{
    const auto size = std::size_t(m_end - m_start);
    while (!m_stopped) {
        const std::size_t offset = m_nextChunk.fetch_add(chunkBytes);
        if (offset >= size)
            return;
        const std::size_t bytes = std::min(chunkBytes, size - offset);
        // EINVAL on an older kernel: the first helper's failure ends them all.
        if (::madvise(m_start + offset, bytes, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
            m_stopped = true;
            return;
        }
        readEachPage(m_start + offset, bytes);
    }
}
