#include "KorveloCore/Support/RowBands.h"

#include <gtest/gtest.h>

#include <vector>

// Every row is worked exactly once, whether the rows fill the bands evenly, leave the last
// one short or are fewer than the bands; and what the caller wrote before and reads after
// is what the rows' work saw and wrote. The bands run one after another, as a picture's
// stages do, so the pool's threads go straight from one run's rows to the next one's.
// (ThreadSanitizer tells otherwise when it is not told how the pool hands work over.)
TEST(RowBands, EveryRowIsWorkedOnceAndSeenWholeByTheCaller)
{
    for (int round = 0; round < 20; ++round) {
        for (const int rows : {0, 1, RowBands::bands - 1, RowBands::bands, RowBands::bands + 1, 1000}) {
            SCOPED_TRACE(rows);
            // Written here, read by the rows' work on the pool's threads.
            const auto count = std::size_t(rows);
            std::vector<int> given(count);
            for (int row = 0; row < rows; ++row)
                given[std::size_t(row)] = 3 * row;
            std::vector<int> timesWorked(count, 0);
            std::vector<int> made(count, -1);
            RowBands::forEachRow(rows, [&](int row) {
                ++timesWorked[std::size_t(row)];
                made[std::size_t(row)] = given[std::size_t(row)] + 1;
            });
            for (int row = 0; row < rows; ++row) {
                ASSERT_EQ(timesWorked[std::size_t(row)], 1) << "row " << row;
                ASSERT_EQ(made[std::size_t(row)], 3 * row + 1) << "row " << row;
            }
        }
    }
}
