/*
 * Checks the names and label flag of the colour classes: class numbers count from 1, names are
 * found whatever their case, and a look-up that finds nothing gives std::nullopt.
 */
#include "KorveloCore/ColorClasses.h"

#include <gtest/gtest.h>

TEST(ColorClasses, NamesAndLabelsOfTheDefaultSet)
{
    const ColorClasses classes = ColorClasses::pm6Qel();
    EXPECT_TRUE(classes.syncLabel());
    EXPECT_EQ(classes.name(1), "Red");
    EXPECT_EQ(classes.name(8), "Trash");
    EXPECT_EQ(classes.name(0), std::nullopt);
    EXPECT_EQ(classes.name(9), std::nullopt);
    EXPECT_EQ(classes.number("PURPLE"), 5);
    EXPECT_EQ(classes.number("red"), 1);
    EXPECT_EQ(classes.number("Orange"), std::nullopt);
}

TEST(ColorClasses, ShortListsAndFirstMatch)
{
    const ColorClasses classes({"Keep", "keep", "Maybe"}, false);
    EXPECT_EQ(classes.name(3), "Maybe");
    EXPECT_EQ(classes.name(4), std::nullopt) << "fewer names than the class number";
    // "Keep" and "keep" both fit this look-up, and the lower class number wins.
    EXPECT_EQ(classes.number("KEEP"), 1);
}

TEST(ColorClasses, EqualityComparesNamesAndFlag)
{
    EXPECT_EQ(ColorClasses::pm6Qel(), ColorClasses::pm6Qel());
    ColorClasses other(ColorClasses::pm6Qel().names(), false);
    EXPECT_NE(other, ColorClasses::pm6Qel());
    QStringList names = ColorClasses::pm6Qel().names();
    // Index 7 holds class 8, so a single changed name has to break equality while the flag stays
    // true.
    names[7] = "Reject";
    EXPECT_NE(ColorClasses(names, true), ColorClasses::pm6Qel());
}

TEST(ColorClasses, CurrentCanBeReplaced)
{
    const ColorClasses custom({"A", "B", "C", "D", "E", "F", "G", "H"}, false);
    ColorClasses::setCurrent(custom);
    EXPECT_EQ(ColorClasses::current(), custom);
    // current() outlives the test, so the custom names must not be left behind for tests that run
    // later in the same process.
    ColorClasses::setCurrent(ColorClasses::pm6Qel());
    EXPECT_EQ(ColorClasses::current(), ColorClasses::pm6Qel());
}
