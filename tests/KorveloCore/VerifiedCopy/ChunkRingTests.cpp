#include "KorveloCore/VerifiedCopy/ChunkRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A reader of `chunks` chunks, each filled with its number and as long as its number
// plus one, that fails in place of chunk `failAt` when it is given.
ChunkRing::Reader numberedChunks(int chunks, int failAt = -1, std::atomic<int> *read = nullptr)
{
    return [=, next = 0](char *buffer) mutable -> std::size_t {
        if (next == failAt)
            throw std::runtime_error("chunk " + std::to_string(next) + " unreadable");
        if (next == chunks)
            return 0;
        if (read)
            ++*read;
        const std::size_t length = std::size_t(next) + 1;
        std::fill(buffer, buffer + length, char(next));
        ++next;
        return length;
    };
}

} // namespace

TEST(ChunkRing, HandsOverEveryChunkInOrderThenTheReadersFailure)
{
    struct Row
    {
        const char *name;
        int chunks;
        int failAt;
        int handed;
    };
    // More chunks than the ring has buffers, so every buffer is used again.
    const Row rows[] = {{"whole", 10, -1, 10}, {"empty", 0, -1, 0}, {"failing", 10, 7, 7}, {"failing first", 10, 0, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ChunkRing ring(numberedChunks(row.chunks, row.failAt));
        int handed = 0;
        try {
            for (std::span<const char> chunk = ring.next(); !chunk.empty(); chunk = ring.next()) {
                ASSERT_EQ(chunk.size(), std::size_t(handed) + 1);
                EXPECT_EQ(std::count(chunk.begin(), chunk.end(), char(handed)), std::ptrdiff_t(chunk.size()));
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chunk.data()) % 4096, 0u) << "aligned for O_DIRECT";
                ++handed;
            }
            EXPECT_EQ(row.failAt, -1) << "the failure must come out";
            EXPECT_TRUE(ring.next().empty()) << "the end stays the end";
        } catch (const std::runtime_error &failure) {
            EXPECT_EQ(failure.what(), "chunk " + std::to_string(row.failAt) + " unreadable");
        }
        EXPECT_EQ(handed, row.handed);
    }
}

TEST(ChunkRing, ReadsOnlyAFewChunksAheadAndStopsWhenDropped)
{
    // A user that fails after the first chunk drops the ring: the reader stops instead of
    // reading the rest of a large file into nowhere, and dropping it does not hang.
    std::atomic<int> read = 0;
    {
        ChunkRing ring(numberedChunks(1000, -1, &read));
        ASSERT_EQ(ring.next().size(), 1u);
    }
    EXPECT_GE(read, 1);
    EXPECT_LE(read, 4);
}
