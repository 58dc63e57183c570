/*
 * Checks SelectsRule on short lists of photos made in memory: which photos a rule picks, how its
 * kinds turn into texts and back, how live requests join the picks, and which reason is given for
 * a lost pick. Picks are positions in the photo list rather than photos, so the order of the lists
 * here decides the expected numbers.
 */
#include "KorveloCore/Selects/SelectsRule.h"

#include <gtest/gtest.h>

namespace {

// The path is made of the three values, so photos with different marks have different paths. A
// rating of -1 is a rejected photo.
Photo photo(int rating, int colorClass, bool tagged)
{
    Photo made(QStringLiteral("/p/%1-%2-%3.JPG").arg(rating).arg(colorClass).arg(tagged));
    made.setRating(rating);
    made.setColorClass(colorClass);
    made.setTagged(tagged);
    return made;
}

TEST(SelectsRule, EachRuleTestsEveryPhoto)
{
    const QList<Photo> photos{photo(0, 0, true), photo(2, 3, false), photo(-1, 3, true), photo(4, 1, false)};
    const struct
    {
        const char *name;
        // The braces hold the kind, the least stars and the colour class. The 1s are mere filler
        // where the kind doesn't use them.
        SelectsRule rule;
        QList<int> picks;
    } rows[] = {
        {"tagged", {SelectsRule::Which::tagged, 1, 1}, {0, 2}},
        {"selected", {SelectsRule::Which::selected, 1, 1}, {1, 3}},
        {"at least one star", {SelectsRule::Which::stars, 1, 1}, {1, 3}},
        {"at least three stars", {SelectsRule::Which::stars, 3, 1}, {3}},
        {"colour class three", {SelectsRule::Which::label, 1, 3}, {1, 2}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Positions 1 and 3 are the selection in each row. The one star rule also gives {1, 3},
        // but from the ratings 2 and 4.
        EXPECT_EQ(row.rule.picks(photos, {1, 3}), row.picks);
    }
}

TEST(SelectsRule, TextsAreThePickersAndAnythingElseIsNoRule)
{
    EXPECT_EQ(SelectsRule::texts(), (QStringList{"Tagged", "Selected", "Rated at least", "Colour label"}));
    EXPECT_EQ(SelectsRule::fromText("Colour label"), SelectsRule::Which::label);
    // The beginning of a text is not enough; the whole text has to match.
    EXPECT_EQ(SelectsRule::fromText("Rated"), std::nullopt);
    EXPECT_EQ(SelectsRule::text(SelectsRule::Which::stars), "Rated at least");
}

// The test handed out keeps the stars of its moment: a later change of the rule does not
// move the snapshot a review compares against.
TEST(SelectsRule, ATestKeepsTheValuesItWasMadeWith)
{
    SelectsRule rule{SelectsRule::Which::stars, 3, 1};
    const auto test = rule.test();
    rule.minStars = 1;
    ASSERT_TRUE(test);
    // Two stars miss the three the test was made with but would pass the one set since, so a test
    // that read the rule afresh would be caught.
    EXPECT_FALSE((*test)(photo(2, 0, false)));
    // Being selected can't be told from a photo alone, so this kind hands out an empty test, and a
    // caller has to check before calling it.
    EXPECT_FALSE((SelectsRule{SelectsRule::Which::selected, 1, 1}.test()));
}

TEST(SelectsRule, LiveRequestPhotosJoinThePicksOnce)
{
    // Position 4 is in both lists and comes out once, and the result is in ascending order though
    // the live list isn't.
    EXPECT_EQ(SelectsRule::withLive({1, 4}, {4, 0}), (QList<int>{0, 1, 4}));
    EXPECT_EQ(SelectsRule::liveNotPicked({1, 4}, {4, 7, 0}), (QList<int>{0, 7}));
}

TEST(SelectsRule, TheFirstReasonThatAppliesNamesALostPick)
{
    const struct
    {
        const char *name;
        Photo before;
        Photo now;
        const char *reason;
    } rows[] = {
        {"rejected and untagged", photo(2, 0, true), photo(-1, 0, false), "rejected"},
        {"both rejected, untagged", photo(-1, 0, true), photo(-1, 0, false), "untagged"},
        {"unrated", photo(3, 0, false), photo(0, 0, false), "unrated"},
        {"rated lower", photo(4, 0, false), photo(2, 0, false), "rated lower"},
        {"untagged", photo(0, 0, true), photo(0, 0, false), "untagged"},
        {"colour", photo(0, 2, false), photo(0, 5, false), "colour label changed"},
        {"anything else", photo(0, 2, false), photo(1, 2, false), "changed"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SelectsRule::lostReason(row.before, row.now), row.reason);
    }
}

} // namespace
