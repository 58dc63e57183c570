#include "KorveloCore/Ingest/ClockSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ClockSync, anOffsetIsWordedInTheUnitsThatMatterAndItsDirection)
{
    const struct
    {
        const char *name;
        double offset;
        const char *words;
    } cases[] = {
        {"close enough", 0.02, "right"},
        {"just under the line", 0.049, "right"},
        {"the line itself", -0.05, "under a second out"},
        {"a fraction fast", -0.3, "under a second out"},
        {"half a second rounds up", 0.5, "1 s slow"},
        {"half a second fast", -0.5, "1 s fast"},
        {"a minute, no seconds", 60, "1 min slow"},
        {"minutes and seconds", -90, "1 min 30 s fast"},
        {"every small unit", 3661, "1 h 1 min 1 s slow"},
        {"a whole hour", 7200, "2 h slow"},
        {"a day", 86400, "1 day slow"},
        {"a day and an hour", 90000, "1 day 1 h slow"},
        {"days never carry minutes", 86461, "1 day slow"},
        {"fifty-nine days", 59 * 86400 + 7200, "59 days 2 h slow"},
        {"months and a day", 5270400, "2 months 1 day slow"},
        {"months never carry hours", 5184000 + 3600, "2 months slow"},
        {"a year", 31536000, "1 year slow"},
        {"a year and a month", 34128000, "1 year 1 month slow"},
        {"years fast", -2.0 * 31536000 - 3 * 2592000, "2 years 3 months fast"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClockSync::describe(c.offset), c.words) << c.name;
}

TEST(ClockSync, anOffsetBeyondAnyClockIsStillWorded)
{
    // A broken reading must not take the window down with it.
    for (double offset : {1e300, -std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_TRUE(ClockSync::describe(offset).contains("years")) << offset;
}
