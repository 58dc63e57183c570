#include "KorveloCore/VerifiedCopy/ChunkRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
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

// Takes `user`'s chunks until the end or the reader's failure, checking each; returns how
// many were handed over.
int drain(ChunkRing &ring, std::size_t user, int failAt)
{
    int handed = 0;
    try {
        for (std::span<const char> chunk = ring.next(user); !chunk.empty(); chunk = ring.next(user)) {
            EXPECT_EQ(chunk.size(), std::size_t(handed) + 1);
            EXPECT_EQ(std::count(chunk.begin(), chunk.end(), char(handed)), std::ptrdiff_t(chunk.size()));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chunk.data()) % 4096, 0u) << "aligned for O_DIRECT";
            ++handed;
        }
        EXPECT_EQ(failAt, -1) << "the failure must come out";
        EXPECT_TRUE(ring.next(user).empty()) << "the end stays the end";
    } catch (const std::runtime_error &failure) {
        EXPECT_EQ(failure.what(), "chunk " + std::to_string(failAt) + " unreadable");
    }
    return handed;
}

} // namespace

TEST(ChunkRing, HandsEveryUserEveryChunkInOrderThenTheReadersFailure)
{
    struct Row
    {
        const char *name;
        int chunks;
        int failAt;
        int handed;
    };
    // More chunks than the ring has buffers, so every buffer is used again; with two users
    // on two threads, a buffer refilled before both had passed it shows as a wrong chunk.
    const Row rows[] = {{"whole", 10, -1, 10}, {"empty", 0, -1, 0}, {"failing", 10, 7, 7}, {"failing first", 10, 0, 0}};
    for (const Row &row : rows) {
        for (const std::size_t users : {1u, 2u}) {
            SCOPED_TRACE(std::string(row.name) + ", users: " + std::to_string(users));
            ChunkRing ring(numberedChunks(row.chunks, row.failAt), users);
            std::vector<int> handed(users);
            std::vector<std::thread> others;
            for (std::size_t user = 1; user < users; ++user)
                others.emplace_back([&, user] { handed[user] = drain(ring, user, row.failAt); });
            handed[0] = drain(ring, 0, row.failAt);
            for (std::thread &other : others)
                other.join();
            EXPECT_EQ(handed, std::vector<int>(users, row.handed));
        }
    }
}

TEST(ChunkRing, AFastUserWaitsForTheSlowestUntilStopped)
{
    // The writer of a copy runs ahead of the hasher only as far as the ring's buffers go,
    // and a ring stopped when a copy fails must not leave it waiting.
    ChunkRing ring(numberedChunks(1000), 2);
    std::atomic<int> taken = 0;
    std::thread ahead([&] {
        while (!ring.next(0).empty())
            ++taken;
    });
    while (taken < 3)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(taken, 3) << "every buffer is held for the user that has not started";
    ring.stop();
    ahead.join();
    EXPECT_TRUE(ring.next(1).empty());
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
