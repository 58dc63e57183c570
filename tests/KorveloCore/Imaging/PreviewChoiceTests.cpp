/*
 * Checks which embedded preview is picked for a wanted size: the smallest that reaches it,
 * otherwise the largest, with the earliest winning a tie.
 */
#include "KorveloCore/Imaging/PreviewChoice.h"

#include <gtest/gtest.h>

TEST(PreviewChoice, SmallestThatCoversElseLargest)
{
    const struct
    {
        const char *name;
        QList<int> longSides;
        int maxPixel;
        // An index into longSides, or -1 for an empty list: {1620, 160, 320} at 200 gives 2.
        qsizetype chosen;
    } rows[] = {
        {"none", {}, 200, -1},
        {"smallest covering", {1620, 160, 320}, 200, 2},
        {"exactly covering", {1620, 320}, 320, 1},
        {"none covers: largest", {160, 320}, 1000, 1},
        {"no limit: largest", {320, 1620, 160}, 0, 1},
        {"first among equals", {320, 320}, 200, 0},
    };
    for (const auto &row : rows)
        EXPECT_EQ(PreviewChoice::best(row.longSides, row.maxPixel), row.chosen) << row.name;
}
