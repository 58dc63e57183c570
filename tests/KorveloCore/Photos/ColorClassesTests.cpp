/*
 * Pins how class numbers, names and the label flag of a colour set map to each other, and how a
 * set is replaced or read from the settings. The first three tests work on sets built in place.
 * The last two change state shared by the whole process, the current set and two stored settings,
 * and put it back at their end so that later tests start from the default.
 */
#include "KorveloCore/Photos/ColorClasses.h"

#include "Platform/Settings/Defaults.h"

#include <gtest/gtest.h>

TEST(ColorClasses, NamesAndLabelsOfTheDefaultSet)
{
    const ColorClasses classes = ColorClasses::pm6Qel();
    EXPECT_TRUE(classes.syncLabel());
    EXPECT_EQ(classes.name(1), "Red");
    EXPECT_EQ(classes.name(8), "Trash");
    // Class numbers count from 1, so 0 and 9 lie just outside the eight names and give no value.
    EXPECT_EQ(classes.name(0), std::nullopt);
    EXPECT_EQ(classes.name(9), std::nullopt);
    EXPECT_EQ(classes.number("PURPLE"), 5);
    EXPECT_EQ(classes.number("red"), 1);
    EXPECT_EQ(classes.number("Orange"), std::nullopt);
}

TEST(ColorClasses, ShortListsAndFirstMatch)
{
    // The first two names differ by letter case alone. Lookup ignores case and stops at the first
    // match, so "KEEP" gives 1 and not 2.
    const ColorClasses classes({"Keep", "keep", "Maybe"}, false);
    EXPECT_EQ(classes.name(3), "Maybe");
    EXPECT_EQ(classes.name(4), std::nullopt) << "fewer names than the class number";
    EXPECT_EQ(classes.number("KEEP"), 1);
}

TEST(ColorClasses, EqualityComparesNamesAndFlag)
{
    EXPECT_EQ(ColorClasses::pm6Qel(), ColorClasses::pm6Qel());
    ColorClasses other(ColorClasses::pm6Qel().names(), false);
    EXPECT_NE(other, ColorClasses::pm6Qel());
    QStringList names = ColorClasses::pm6Qel().names();
    // Index 7 holds the name of class 8, because the list counts from 0.
    names[7] = "Reject";
    EXPECT_NE(ColorClasses(names, true), ColorClasses::pm6Qel());
}

TEST(ColorClasses, CurrentCanBeReplaced)
{
    const ColorClasses custom({"A", "B", "C", "D", "E", "F", "G", "H"}, false);
    ColorClasses::setCurrent(custom);
    EXPECT_EQ(ColorClasses::current(), custom);
    ColorClasses::setCurrent(ColorClasses::pm6Qel());
    EXPECT_EQ(ColorClasses::current(), ColorClasses::pm6Qel());
}

TEST(ColorClasses, SettingsGiveTheFirstSet)
{
    Defaults &settings = Defaults::standard();
    const QStringList eight{"A", "B", "C", "D", "E", "F", "G", "H"};
    struct Row
    {
        const char *name;
        QVariant names, sync;
        ColorClasses expected;
    };
    const Row rows[] = {
        {"nothing stored", QVariant(), QVariant(), ColorClasses::pm6Qel()},
        {"seven names: sync is not read", QStringList(eight.mid(1)), false, ColorClasses::pm6Qel()},
        {"eight names without sync", eight, QVariant(), ColorClasses(eight, true)},
        {"eight names, sync off", eight, false, ColorClasses(eight, false)},
        {"sync not a Boolean counts as on", eight, "no", ColorClasses(eight, true)},
        {"not a list of texts", QVariantList{"A", 2, "C", "D", "E", "F", "G", "H"}, false, ColorClasses::pm6Qel()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both keys are written for each row, so no value of the row before carries over.
        settings.setValue("colorClassNames", row.names);
        settings.setValue("syncColorClassLabel", row.sync);
        EXPECT_EQ(ColorClasses::fromSettings(), row.expected);
    }
    settings.remove("colorClassNames");
    settings.remove("syncColorClassLabel");
}
