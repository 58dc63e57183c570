#include "Platform/Threads/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(OperationQueue, RunsInOrderAtMostWidthAtATime)
{
    for (int width : {1, 2}) {
        SCOPED_TRACE(width);
        OperationQueue queue(QStringLiteral("test"), width);
        std::atomic<int> running{0};
        std::atomic<int> most{0};
        std::mutex mutex;
        std::vector<int> started;
        for (int i = 0; i < 12; ++i) {
            queue.add([&, i] {
                {
                    const std::scoped_lock lock(mutex);
                    started.push_back(i);
                }
                const int now = ++running;
                int seen = most.load();
                while (seen < now && !most.compare_exchange_weak(seen, now)) {
                }
                // The first tasks wait for each other, so a busy machine that starts the
                // second worker late can't make the queue look narrower than it is.
                const auto deadline = std::chrono::steady_clock::now() + 5s;
                while (i < width && running.load() < width && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                std::this_thread::sleep_for(1ms);
                --running;
            });
        }
        queue.waitUntilIdle();
        EXPECT_EQ(most.load(), width);
        ASSERT_EQ(started.size(), 12u);
        // Tasks leave the queue in order, but beside each other a worker may note its
        // start late, so only one worker at a time shows the order itself.
        if (width == 1) {
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(started[i], i);
        } else {
            std::sort(started.begin(), started.end());
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(started[i], i) << "every task ran once";
        }
    }
}

TEST(OperationQueue, PauseHoldsBackNewTasksUntilItEnds)
{
    OperationQueue queue(QStringLiteral("test"), 2);
    queue.pauseFor(1h);
    std::atomic<bool> ran{false};
    queue.add([&] { ran = true; });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(ran.load());
    queue.pauseFor(0ms);
    queue.waitUntilIdle();
    EXPECT_TRUE(ran.load());
}

TEST(OperationQueue, ATaskMayDestroyItsOwnQueue)
{
    auto queue = std::make_shared<OperationQueue>(QStringLiteral("test"), 1);
    std::atomic<bool> released{false};
    std::atomic<bool> done{false};
    std::weak_ptr<OperationQueue> weak = queue;
    queue->add([&, owner = queue]() mutable {
        while (!released)
            std::this_thread::sleep_for(1ms);
        owner.reset(); // the last owner: the queue ends inside its own worker
        done = true;
    });
    queue.reset();
    released = true;
    for (int i = 0; i < 200 && !done; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(weak.expired());
}

TEST(OperationQueue, ABarrierRunsAloneBetweenTheTasksAroundIt)
{
    OperationQueue queue(QStringLiteral("test"), 3);
    std::mutex mutex;
    std::vector<std::string> log;
    const auto note = [&](std::string entry) {
        const std::scoped_lock lock(mutex);
        log.push_back(std::move(entry));
    };
    const auto task = [&](const std::string &name) {
        return [&, name] {
            note("start " + name);
            std::this_thread::sleep_for(2ms);
            note("end " + name);
        };
    };
    for (int i = 0; i < 6; ++i)
        queue.add(task("before"));
    queue.addBarrier(task("barrier"));
    for (int i = 0; i < 6; ++i)
        queue.add(task("after"));
    queue.waitUntilIdle();

    ASSERT_EQ(log.size(), 26u);
    const auto start = std::find(log.begin(), log.end(), "start barrier") - log.begin();
    EXPECT_EQ(start, 12) << "every earlier task has ended";
    EXPECT_EQ(log[13], "end barrier") << "nothing ran beside it";
    EXPECT_EQ(std::count(log.begin() + 14, log.end(), "start after"), 6);
}

TEST(OperationQueue, AWiderQueueRunsMoreTasksAtOnce)
{
    OperationQueue queue(QStringLiteral("test"), 1);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    for (int i = 0; i < 2; ++i)
        queue.add([&] {
            const int now = ++running;
            int seen = most.load();
            while (seen < now && !most.compare_exchange_weak(seen, now)) {
            }
            // Waits for a second task beside it, for as long as a busy machine may need.
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (most.load() < 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            --running;
        });
    queue.setWidth(2);
    queue.waitUntilIdle();
    EXPECT_EQ(most.load(), 2);
}

// The program's end: no queue starts a task any more, and the running ones get their time.
// A task stuck past it is told; once it ends, every queue reads as ended. Waiting tasks
// and those added later are destroyed unrun, so what they hold lets a waiter go. In a
// child process, because holding every queue would hold the other tests' queues too.
TEST(OperationQueue, AtTheEndEveryQueueStartsNothingMoreAndItsRunningTasksAreWaitedFor)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OperationQueue quick(QStringLiteral("quick"), 1);
            OperationQueue stuck(QStringLiteral("stuck"), 1);
            std::atomic<int> started{0};
            std::atomic<bool> quickEnded{false};
            std::atomic<bool> laterRan{false};
            std::atomic<bool> released{false};
            quick.add([&] {
                ++started;
                std::this_thread::sleep_for(100ms);
                quickEnded = true;
            });
            auto held = std::make_shared<int>();
            quick.add([&laterRan, held] { laterRan = true; });
            stuck.add([&] {
                ++started;
                while (!released)
                    std::this_thread::sleep_for(1ms);
            });
            while (started < 2)
                std::this_thread::sleep_for(1ms);
            int faults = 0;
            if (OperationQueue::finishEveryQueue(400ms))
                faults |= 1; // the stuck task was not told
            if (!quickEnded)
                faults |= 2; // the running task was not waited for
            quick.add([&laterRan, held] { laterRan = true; });
            if (held.use_count() != 1)
                faults |= 16; // a waiting or later task was kept
            quick.waitUntilIdle();
            released = true;
            if (!OperationQueue::finishEveryQueue(2s))
                faults |= 4; // a task that ended still counted
            std::this_thread::sleep_for(50ms);
            if (laterRan)
                faults |= 8; // a waiting task started after the end
            std::_Exit(faults);
        },
        testing::ExitedWithCode(0), "");
}
