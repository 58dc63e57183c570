/*
 * Sends blocks through a serial queue and to the main thread's loop, and checks their order, their
 * thread and where their exceptions end up. The blocks write to the test's own locals by
 * reference, so a test reads these only after a sync, a join or the queue's destruction has made
 * sure that the blocks are done. An empty sync serves as the drain: it returns once everything
 * queued before it has run.
 */
#include "Platform/Threads/MainThread.h"
#include "Platform/Threads/SerialQueue.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(SerialQueue, RunsBlocksInOrderOneAtATimeOnItsOwnThread)
{
    SerialQueue queue("test.order");
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 500; ++i) {
        queue.async([&, i] {
            // A block counts itself in before it looks, so two blocks overlapping would record 2.
            mostAtOnce = std::max(mostAtOnce.load(), ++running);
            // A plain vector will do without a lock, as long as the queue keeps its promise of one
            // block at a time.
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            --running;
        });
    }
    queue.sync([] {});

    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 500);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(SerialQueue, SyncDrainsEverythingQueuedBeforeIt)
{
    SerialQueue queue("test.drain");
    std::atomic<int> finished = 0;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                queue.async([&] {
                    // 200 blocks of at least 100 microseconds make 20 milliseconds of work, so a
                    // backlog is likely when sync is called.
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    ++finished;
                });
        });
    }
    // sync covers only what was queued before it, so all four producers must have queued their 50
    // blocks first.
    for (std::thread &producer : producers)
        producer.join();
    const int seen = queue.sync([&] { return finished.load(); });
    EXPECT_EQ(seen, 200);
    EXPECT_EQ(finished.load(), 200);
}

TEST(SerialQueue, SyncFromInsideTheQueueRunsInline)
{
    SerialQueue queue("test.reentry");
    QStringList steps;
    // This block occupies the queue's thread, so an inner sync that waited for its turn would wait
    // forever; it runs on the spot. The barrier and the async block wait until the outer block has
    // ended, which puts "outer end" before both.
    queue.sync([&] {
        steps << "outer";
        queue.sync([&] { steps << "inner sync"; });
        queue.barrier([&] { steps << "barrier"; });
        queue.async([&] { steps << "async"; });
        steps << "outer end";
    });
    queue.sync([] {});
    EXPECT_EQ(steps, (QStringList{"outer", "inner sync", "outer end", "barrier", "async"}));
}

TEST(SerialQueue, BarrierRunsBetweenEarlierAndLaterBlocks)
{
    SerialQueue queue("test.barrier");
    QStringList steps;
    queue.async([&] { steps << "a"; });
    queue.barrier([&] { steps << "barrier"; });
    queue.async([&] { steps << "b"; });
    queue.sync([] {});
    EXPECT_EQ(steps, (QStringList{"a", "barrier", "b"}));
}

TEST(SerialQueue, FailuresReachTheSyncCallerAndNeverStopTheQueue)
{
    SerialQueue queue("test.failure");
    // Nobody waits for this block, so its exception has no caller to reach. Let out of the thread
    // it would end the process.
    queue.async([] { throw std::runtime_error("lost in the background"); });
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("reported"); }), std::runtime_error);
    EXPECT_EQ(queue.sync([] { return QStringLiteral("still running"); }), "still running");
}

TEST(SerialQueue, DestructionRunsWhatIsStillQueued)
{
    std::atomic<int> ran = 0;
    {
        SerialQueue queue("test.teardown");
        // Keeps the queue busy so that the ten blocks are most likely still waiting when the
        // destructor begins.
        queue.async([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        for (int i = 0; i < 10; ++i)
            queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 10);
}

TEST(MainThread, PostQueuesToTheMainLoopAndSyncWaitsForIt)
{
    QThread *main = QCoreApplication::instance()->thread();
    std::vector<int> order;
    std::atomic<QThread *> postedOn = nullptr;
    QThread *syncedOn = nullptr;
    std::atomic<bool> syncReturned = false;

    std::thread worker([&] {
        EXPECT_FALSE(MainThread::isCurrent());
        for (int i = 0; i < 5; ++i)
            MainThread::post([&, i] {
                order.push_back(i);
                postedOn = QThread::currentThread();
            });
        // All five numbers are expected once this returns, so sync must not overtake the posts
        // made before it.
        MainThread::sync([&] { syncedOn = QThread::currentThread(); });
        syncReturned = true;
    });
    // The main thread must keep its loop turning here. Joining first would deadlock: the worker
    // waits in sync for the main thread, which would be waiting for the worker.
    ASSERT_TRUE(Wait::until([&] { return syncReturned.load(); }));
    worker.join();

    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(postedOn.load(), main);
    EXPECT_EQ(syncedOn, main);
}

TEST(MainThread, SyncOnTheMainThreadRunsInlineAndPostWaitsForTheLoop)
{
    ASSERT_TRUE(MainThread::isCurrent());
    bool posted = false;
    bool synced = false;
    // The loop gets no turn before the wait below, so this stays undone while the sync after it
    // runs at once.
    MainThread::post([&] { posted = true; });
    MainThread::sync([&] { synced = true; });
    EXPECT_TRUE(synced);
    EXPECT_FALSE(posted);
    EXPECT_TRUE(Wait::until([&] { return posted; }));
    EXPECT_THROW(MainThread::sync([] { throw std::runtime_error("x"); }), std::runtime_error);
}
