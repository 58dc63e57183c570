#include "Platform/RepeatingTask.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

bool waitFor(const std::function<bool()> &condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        std::this_thread::sleep_for(2ms);
    return condition();
}

} // namespace

TEST(RepeatingTask, FiresEachIntervalUntilTheCallbackSaysStop)
{
    std::atomic<int> firings{0};
    std::atomic<pid_t> thread{0};
    RepeatingTask task(5ms, [&] {
        thread = ::gettid();
        return ++firings < 3;
    });
    ASSERT_TRUE(waitFor([&] { return firings.load() == 3; }));
    // Once the task's thread has ended, no firing can follow.
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(thread.load())); }))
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
    *task = std::make_unique<RepeatingTask>(5ms, [&, task] {
        task->reset();
        ended = true;
        return true;
    });
    EXPECT_TRUE(waitFor([&] { return ended.load(); }));
}
