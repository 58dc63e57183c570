#include "Platform/Threads/RepeatingTask.h"

#include "tests/support/Wait.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <unistd.h>

using namespace std::chrono_literals;
using Wait::until;

TEST(RepeatingTask, FiresEachIntervalUntilTheCallbackSaysStop)
{
    std::atomic<int> firings{0};
    std::atomic<pid_t> thread{0};
    RepeatingTask task(5ms, [&] {
        thread = ::gettid();
        return ++firings < 3;
    });
    ASSERT_TRUE(until([&] { return firings.load() == 3; }));
    // Once the task's thread has ended, no firing can follow.
    ASSERT_TRUE(until([&] { return !QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(thread.load())); }))
        << "the thread ends when the callback says stop";
    EXPECT_EQ(firings.load(), 3);
}

TEST(RepeatingTask, DestroyingStopsItAndMayHappenInsideTheCallback)
{
    std::atomic<int> firings{0};
    {
        RepeatingTask slow(1h, [&] { return ++firings > 0; });
    } // returns at once, long before the first firing
    EXPECT_EQ(firings.load(), 0);

    std::atomic<bool> ended{false};
    auto task = std::make_shared<std::unique_ptr<RepeatingTask>>();
    // The callback may fire before the task is stored: it waits for the handover.
    std::promise<void> stored;
    *task = std::make_unique<RepeatingTask>(5ms, [&, task, handedOver = stored.get_future().share()] {
        handedOver.wait();
        task->reset();
        ended = true;
        return true;
    });
    stored.set_value();
    EXPECT_TRUE(until([&] { return ended.load(); }));
}
