#include "Korvelo/ContactSheet/Pictures/PictureJob.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

// Every job started is worked once with what the caller gave it, and ends once, whether a
// pool thread is begun for it, takes it from the queue, or it is cancelled or re-prioritised
// while it waits; what the work wrote is what the caller reads once the pool is done.
// (ThreadSanitizer tells otherwise when it is not told how the pool hands a job over.)
TEST(PictureJob, EveryJobIsWorkedOrCancelledAndEndsOnce)
{
    constexpr int jobs = 64;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        QThreadPool pool;
        pool.setMaxThreadCount(3);
        std::vector<int> given(jobs);
        std::vector<int> made(jobs, -1);
        std::atomic<int> ended = 0;
        std::vector<std::shared_ptr<PictureJob>> started;
        for (int job = 0; job < jobs; ++job) {
            given[std::size_t(job)] = 3 * job;
            started.push_back(PictureJob::start(
                pool, PictureJob::Normal,
                [&given, &made, job](const std::shared_ptr<PictureJob> &) {
                    made[std::size_t(job)] = given[std::size_t(job)] + 1;
                },
                [&ended] { ++ended; }));
            if (job % 4 == 1)
                started.back()->setPriority(PictureJob::VeryHigh);
            if (job % 8 == 3)
                started.back()->cancel();
        }
        ASSERT_TRUE(pool.waitForDone(60'000));
        EXPECT_EQ(ended, jobs);
        for (int job = 0; job < jobs; ++job) {
            if (job % 8 == 3)
                EXPECT_TRUE(made[std::size_t(job)] == -1 || made[std::size_t(job)] == 3 * job + 1) << "job " << job;
            else
                EXPECT_EQ(made[std::size_t(job)], 3 * job + 1) << "job " << job;
        }
    }
}
