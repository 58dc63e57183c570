#include "Platform/RepeatingTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
    RepeatingTask task(5ms, [&] { return ++firings < 3; });
    ASSERT_TRUE(waitFor([&] { return firings.load() == 3; }));
    std::this_thread::sleep_for(30ms);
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
