/*
 * Pins the list of self-test options and the rule that a run counts as a self-test when one of
 * them stands, spelled exactly, anywhere after the program path.
 */
#include "Korvelo/Shell/SelfTests/SelfTestOptions.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(SelfTestOptions, ThirtyThreeDistinctOptions)
{
    const QStringList &options = SelfTestOptions::all();
    EXPECT_EQ(options.size(), 33);
    // A set drops repeats, so a name listed twice would make it smaller than 33.
    EXPECT_EQ(QSet<QString>(options.cbegin(), options.cend()).size(), 33);
}

// The exact list decides, wherever the option stands: two self-tests don't end in "test",
// and a longer name is no self-test.
TEST(SelfTestOptions, ARunIsASelfTestRunOnlyByAnExactOption)
{
    const struct
    {
        const char *name;
        // Without the program path, which the loop puts in front.
        QStringList arguments;
        bool selfTest;
    } cases[] = {
        {"autotest", {"--autotest"}, true},
        {"after a folder", {"/photos", "--ratetest"}, true},
        {"makefolders", {"--makefolders"}, true},
        {"forgettestprojects", {"--forgettestprojects"}, true},
        {"a letter added", {"--autotestx"}, false},
        {"ends in test but unlisted", {"--mytest"}, false},
        {"an ordinary launch", {"/photos"}, false},
        {"no arguments", {}, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SelfTestOptions::isSelfTestRun(QStringList{"/usr/bin/korvelo"} + row.arguments), row.selfTest);
    }
}

TEST(SelfTestOptions, TheProgramsOwnPathIsNoOption)
{
    // The first element is taken as the program path, so even an exact option there doesn't count.
    EXPECT_FALSE(SelfTestOptions::isSelfTestRun({"--autotest"}));
}
