#include "Platform/Process/PagesAhead.h"

#include <QList>

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>

namespace {

unsigned char patternAt(std::size_t i)
{
    // Differs from page to page and never zero, so a page the kernel zeroed again shows.
    return static_cast<unsigned char>(1 + (i * 131 + i / 4096) % 255);
}

} // namespace

// The helpers fault pages in while the writer fills them front to back: every byte the
// writer put in stays, and the bytes the buffer shares a page with stay untouched.
TEST(PagesAhead, KeepsEveryByteTheWriterPutInAndLeavesTheNeighboursAlone)
{
    struct Row
    {
        const char *name;
        std::size_t offset; // where the buffer starts in a fresh mapping
        std::size_t bytes;
    };
    const QList<Row> rows{
        {"below-the-threshold", 0, PagesAhead::worthBytes / 4},
        {"full-size-photo", 0, std::size_t(6000) * 4000 * 4},
        {"unaligned-edges", 100, PagesAhead::worthBytes + 12345},
    };
    constexpr unsigned char neighbour = 0xA5;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t mapped = row.offset + row.bytes + 4096;
        void *mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapping, MAP_FAILED);
        auto *base = static_cast<unsigned char *>(mapping);
        unsigned char *buffer = base + row.offset;
        for (std::size_t i = 0; i < row.offset; ++i)
            base[i] = neighbour;
        buffer[row.bytes] = neighbour;
        {
            const PagesAhead pages(buffer, row.bytes);
            for (std::size_t i = 0; i < row.bytes; ++i)
                buffer[i] = patternAt(i);
        }
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < row.bytes; ++i)
            wrong += buffer[i] != patternAt(i) ? 1 : 0;
        EXPECT_EQ(wrong, 0U);
        for (std::size_t i = 0; i < row.offset; ++i)
            EXPECT_EQ(base[i], neighbour);
        EXPECT_EQ(buffer[row.bytes], neighbour);
        ::munmap(mapping, mapped);
    }
}
