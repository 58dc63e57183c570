/* Fresh working memory in huge pages. */
#include "spacesaver/ss_internal.h"

#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

/* A smaller block holds no huge page. */
enum { worth_bytes = 2 << 20 };

void ss_memory_in_huge_pages(void *memory, size_t bytes)
{
    if (!memory || bytes < worth_bytes)
        return;
    /* Only the whole pages inside the block: those at its edges may be others'. */
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t start = ((uintptr_t)memory + page - 1) / page * page;
    const uintptr_t end = ((uintptr_t)memory + bytes) / page * page;
    /* Refused where the kernel has no huge pages: the writers then fault small ones. */
    if (end > start)
        (void)madvise((void *)start, end - start, MADV_HUGEPAGE);
}
