/*
 * Runs StressSwitches::read over a table of environments, one row for each way a script may set
 * the switches, and checks the fields that come back. Numbers that can't be read fall back to
 * their defaults, while a switch made of several parts stays unset when a part it needs is absent.
 */
#include "Korvelo/EventStressTest/StressSwitches.h"

#include <gtest/gtest.h>

// The event stress run's switches as a script sets them, bad values included.
TEST(StressSwitches, ReadsWhatIsSetAndFallsBackOnWhatIsNoNumber)
{
    struct Row
    {
        const char *name;
        QList<std::pair<QString, QString>> variables;
        std::function<void(const StressSwitches &)> check;
    };
    const QList<Row> rows{
        {"nothing-set", {}, [](const StressSwitches &s) {
             EXPECT_EQ(s.gap, 5.0);
             EXPECT_EQ(s.rateEvery, 0.25);
             EXPECT_EQ(s.cardsPerHandIn, 1);
             EXPECT_FALSE(s.switchAt || s.pullCard || s.pullBackup || s.filler);
         }},
        {"gap-abc-and-rate-x", {{"GAP", "abc"}, {"RATE_EVERY", "x"}}, [](const StressSwitches &s) {
             EXPECT_EQ(s.gap, 5.0);
             EXPECT_EQ(s.rateEvery, 0.25);
         }},
        {"gap-zero", {{"GAP", "0"}}, [](const StressSwitches &s) { EXPECT_EQ(s.gap, 0.0); }},
        {"empty-pairs-is-set", {{"PAIRS", ""}}, [](const StressSwitches &s) { EXPECT_EQ(s.cardsPerHandIn, 2); }},
        {"switch-without-colon", {{"SWITCH_AT", "3"}}, [](const StressSwitches &s) { EXPECT_FALSE(s.switchAt); }},
        {"switch-keeps-later-colons", {{"SWITCH_AT", "2:/media/a:b"}}, [](const StressSwitches &s) {
             // Only the first colon separates: "2:/media/a:b" gives hand-in 2 and keeps the second
             // colon in the folder. The ASSERT must come first, as the lines after it dereference
             // the optional.
             ASSERT_TRUE(s.switchAt);
             EXPECT_EQ(s.switchAt->handIn, 2);
             EXPECT_EQ(s.switchAt->folder, QStringLiteral("/media/a:b"));
         }},
        {"one-part-backup-pull", {{"PULL_BACKUP", "5"}, {"BACKUP_IMG", "/b.img"}}, [](const StressSwitches &s) {
             // A pull needs two numbers, so "5" alone is none, even with an image named.
             EXPECT_FALSE(s.pullBackup);
         }},
        {"backup-pull-drops-what-is-no-number", {{"PULL_BACKUP", "30:x:20"}, {"BACKUP_IMG", "/b.img"}}, [](const StressSwitches &s) {
             // "30:x:20" loses its middle part, and the 20 moves up to become the second number.
             ASSERT_TRUE(s.pullBackup);
             EXPECT_EQ(s.pullBackup->after, 30.0);
             EXPECT_EQ(s.pullBackup->backAfter, 20.0);
         }},
        {"backup-pull-without-image", {{"PULL_BACKUP", "5:5"}}, [](const StressSwitches &s) { EXPECT_FALSE(s.pullBackup); }},
        {"card-pull-and-images", {{"PULL_CARD", "2:3"}, {"CARD_IMAGES", "/a.img,,/b.img"}}, [](const StressSwitches &s) {
             ASSERT_TRUE(s.pullCard);
             EXPECT_EQ(s.pullCard->handIn, 2);
             EXPECT_EQ(s.pullCard->afterCopied, 3);
             // The empty part between the two commas is dropped and does not become an image.
             EXPECT_EQ(s.cardImages, (QStringList{"/a.img", "/b.img"}));
         }},
        {"card-pull-of-one-number", {{"PULL_CARD", "2"}}, [](const StressSwitches &s) { EXPECT_FALSE(s.pullCard); }},
        {"filler-set-empty", {{"FILLER", ""}}, [](const StressSwitches &s) { EXPECT_EQ(s.filler, QString()); }},
        {"plan-delay", {{"PLAN_DELAY", "2"}}, [](const StressSwitches &s) { EXPECT_EQ(s.planDelay, 2.0); }},
        {"plan-delay-of-no-number", {{"PLAN_DELAY", "soon"}}, [](const StressSwitches &s) { EXPECT_EQ(s.planDelay, 0.0); }},
        {"backup-wait", {{"FILLER_AFTER", "1.5"}, {"GIVE_UP_AFTER", "4"}}, [](const StressSwitches &s) {
             EXPECT_EQ(s.fillerAfter, 1.5);
             EXPECT_EQ(s.giveUpAfter, 4.0);
         }},
        {"backup-wait-of-no-number", {{"FILLER_AFTER", "soon"}, {"GIVE_UP_AFTER", "-1"}}, [](const StressSwitches &s) {
             EXPECT_EQ(s.fillerAfter, 20.0);
             // "-1" is a number, yet it gives the default of 120 just as a word would; a GAP of 0,
             // in contrast, is kept.
             EXPECT_EQ(s.giveUpAfter, 120.0);
         }},
    };
    // An ASSERT that fails inside a check leaves only that lambda, so the remaining rows still
    // run.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Starts empty and not as a copy of the process's own environment, so variables set on the
        // machine can't reach a row.
        QProcessEnvironment environment;
        for (const auto &[name, value] : row.variables)
            environment.insert(name, value);
        row.check(StressSwitches::read(environment));
    }
}
