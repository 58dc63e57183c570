/*
 * Checks that clearing the vector registers' upper halves really takes them out of use.
 */
#include "Platform/Process/VectorUnit.h"
#include "tests/support/VectorState.h"

#include <gtest/gtest.h>

TEST(VectorUnit, ClearsTheUpperHalvesThatCodeBeforeLeftInUse)
{
    if (!VectorState::upperHalvesInUse())
        GTEST_SKIP() << "this processor does not report its vector registers' use";
    VectorState::dirtyUpperHalves();
    // Without this, the false below could come from registers never dirtied.
    ASSERT_EQ(VectorState::upperHalvesInUse(), true);
    VectorUnit::clearUpperHalves();
    EXPECT_EQ(VectorState::upperHalvesInUse(), false);
}
