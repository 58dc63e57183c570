/*
 * Checks how the contact sheet's colours, frame width, gap, colour class swatches and clipping
 * levels are read from the settings store and written back to it. Most tests put a raw value under
 * a settings key and then read it through SheetLook, ColorClassSwatches or ClippingLevels. A value
 * of the wrong type must give the standard, while a number out of range must give the nearest end.
 * The other tests go through the setters and count the notifications they post. Both fixtures
 * remove the keys they use, since all tests work on the same store.
 */
#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/ContactSheet/Grid/ClippingLevels.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SheetSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Values outlive a test in the shared store, so a card colour left here would fail a later
        // test that expects the standard one.
        for (const char *key : {"sheetLook.card", "sheetLook.frame", "sheetLook.gap", "colorClassColors"})
            Defaults::standard().remove(QString::fromLatin1(key));
        ColorClassSwatches::setSwatches(std::nullopt);
    }
};

} // namespace

TEST_F(SheetSettingsTest, ColoursComeFromTheSettingsOrTheirStandardShade)
{
    EXPECT_EQ(SheetLook::color(QStringLiteral("sheet")), QColor(0x47, 0x47, 0x47));
    EXPECT_EQ(SheetLook::color(QStringLiteral("selected")), QColor(0xF7, 0xFB, 0xC3));
    EXPECT_TRUE(SheetLook::isStandardShade(QStringLiteral("card")));

    Defaults::standard().setValue(QStringLiteral("sheetLook.card"), 0x123456);
    EXPECT_EQ(SheetLook::color(QStringLiteral("card")), QColor(0x12, 0x34, 0x56));
    EXPECT_FALSE(SheetLook::isStandardShade(QStringLiteral("card")));

    // The same six digits count when stored as a number but not as text: 0x123456 gave the colour
    // above, "123456" gives the standard 0x6A6A6A. The shade then also reports itself as standard,
    // although its key is still present.
    Defaults::standard().setValue(QStringLiteral("sheetLook.card"), QStringLiteral("123456"));
    EXPECT_EQ(SheetLook::color(QStringLiteral("card")), QColor(0x6A, 0x6A, 0x6A));
    EXPECT_TRUE(SheetLook::isStandardShade(QStringLiteral("card")));
}

// One stored value is written to both keys, which shows where their ranges differ. The frame runs
// from 2 to 24 and the gap from 0 to 24, so -5 becomes 2 for the frame but 0 for the gap. Text is
// not converted: "10" gives the standards 8 and 6, not 10.
TEST_F(SheetSettingsTest, FrameAndGapAreKeptInTheirRanges)
{
    struct Case
    {
        const char *name;
        QVariant stored;
        double frame;
        double gap;
    };
    const Case cases[] = {
        {"absent", QVariant(), 8, 6},
        {"integer", QVariant(qint64(12)), 12, 12},
        {"fraction", QVariant(3.5), 3.5, 3.5},
        {"too small", QVariant(qint64(-5)), 2, 0},
        {"too large", QVariant(qint64(99)), 24, 24},
        {"not a number", QVariant(QStringLiteral("10")), 8, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the one before, so no removal is needed between them. The first
        // case stores an invalid QVariant, which has to read like a missing key.
        Defaults::standard().setValue(QStringLiteral("sheetLook.frame"), c.stored);
        Defaults::standard().setValue(QStringLiteral("sheetLook.gap"), c.stored);
        EXPECT_DOUBLE_EQ(SheetLook::frame(), c.frame);
        EXPECT_DOUBLE_EQ(SheetLook::gap(), c.gap);
    }
}

// A swatch is stored as six hex digits without a leading "#". An entry in another form loses only
// its own place, and a list shorter than eight is filled up with the defaults. "red" is refused
// although QColor knows it as a colour name.
TEST_F(SheetSettingsTest, SwatchesFallBackOneClassAtATime)
{
    Defaults::standard().setValue(QStringLiteral("colorClassColors"),
                                  QStringList({QStringLiteral("102030"), QStringLiteral("#FF0000"),
                                               QStringLiteral("abcdef"), QStringLiteral("red")}));
    const QList<QColor> swatches = ColorClassSwatches::loadSwatches();
    ASSERT_EQ(swatches.size(), 8);
    EXPECT_EQ(swatches[0], QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(swatches[1], QColor(0xFB, 0xF0, 0x6A)); // "#FF0000": class 2's default
    EXPECT_EQ(swatches[2], QColor(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(swatches[3], QColor(0x2E, 0x68, 0xF7)); // "red"
    EXPECT_EQ(swatches[7], QColor(0x3B, 0x3B, 0x3B)); // beyond the list
}

TEST_F(SheetSettingsTest, StoredSwatchesReadBackAndClearingRestoresTheDefaults)
{
    QObject context;
    int posts = 0;
    Notifications::center().observe(ColorClassSwatches::changed, &context, [&posts](const Notification &) { ++posts; });

    QList<QColor> colors = ColorClassSwatches::swatches();
    // The list counts from 0 and swatch() from 1, so index 4 is read back as swatch(5), while 0
    // and 9 lie outside the eight classes and give nothing.
    colors[4] = QColor(1, 2, 3);
    ColorClassSwatches::setSwatches(colors);
    // The whole list is stored, not just the changed entry: the first class is written out with
    // its default. The digits are upper case and padded, so QColor(1, 2, 3) becomes "010203".
    const QStringList stored = Defaults::standard().stringListValue(QStringLiteral("colorClassColors")).value();
    EXPECT_EQ(stored.first(), QStringLiteral("FF483E"));
    EXPECT_EQ(stored.at(4), QStringLiteral("010203"));
    EXPECT_EQ(ColorClassSwatches::swatch(5), QColor(1, 2, 3));
    EXPECT_EQ(ColorClassSwatches::swatch(0), std::nullopt);
    EXPECT_EQ(ColorClassSwatches::swatch(9), std::nullopt);

    ColorClassSwatches::setSwatches(std::nullopt);
    // Clearing removes the key instead of storing the defaults as a list.
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("colorClassColors")));
    EXPECT_EQ(ColorClassSwatches::swatch(5), QColor(0xFA, 0x68, 0xFB));
    // One post for storing and one for clearing. No event loop runs in between, so the posts must
    // arrive before setSwatches returns.
    EXPECT_EQ(posts, 2);
}

namespace {

// The keys that SheetLook::reset() must remove: five colours and two widths. The clipping keys
// stay out of this list because a reset has to leave them alone; the fixture clears them
// separately.
const char *const lookKeys[] = {"sheetLook.card", "sheetLook.selected", "sheetLook.label", "sheetLook.text",
                                "sheetLook.sheet", "sheetLook.frame",    "sheetLook.gap"};

// Counts the posts of one notification name while it lives.
struct PostCounter
{
    // The observer captures this, so the counter has to stay where it was built; its QObject
    // member already rules out copying. Only posts made after construction are counted.
    explicit PostCounter(const QString &name)
    {
        Notifications::center().observe(name, &context, [this](const Notification &) { ++count; });
    }
    QObject context;
    int count = 0;
};

class SheetLookTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Runs before each test as well as after it, so that a value already in the store cannot
    // disturb the tests that expect the standard look.
    static void clear()
    {
        for (const char *key : lookKeys)
            Defaults::standard().remove(QString::fromLatin1(key));
        Defaults::standard().remove(ClippingLevels::highlightKey);
        Defaults::standard().remove(ClippingLevels::shadowKey);
    }
};

} // namespace

TEST_F(SheetLookTest, WithNothingStoredTheLookIsStandard)
{
    EXPECT_EQ(SheetLook::color(QStringLiteral("sheet")), QColor(0x47, 0x47, 0x47));
    EXPECT_DOUBLE_EQ(SheetLook::frame(), 8);
    EXPECT_DOUBLE_EQ(SheetLook::gap(), 6);
    EXPECT_TRUE(SheetLook::isStandard());
    // "frame" has a settings key but is a width, not a shade. Asked for as a colour, it gives the
    // grey 0x808080, and it never counts as a standard shade.
    EXPECT_EQ(SheetLook::hex(QStringLiteral("frame")), 0x808080);
    EXPECT_FALSE(SheetLook::isStandardShade(QStringLiteral("frame")));
    ASSERT_EQ(SheetLook::shades().size(), 5);
    EXPECT_EQ(SheetLook::shades().at(1).title, QStringLiteral("Selected frame"));
}

// Every look and clipping setting against values of each wrong type and range.
TEST_F(SheetLookTest, StoredValuesOfEveryTypeAndRangeReadAsTheirStandardOrNearestEnd)
{
    struct Case
    {
        const char *name;
        const char *key;
        QVariant stored;
        double expected;
    };
    // Picks the getter that belongs to a key. "sheetLook." is ten characters long, so mid(10)
    // turns "sheetLook.card" into the shade name "card". The clipping keys must be matched before
    // that last line, or a cut-off piece of their name would be looked up as a shade.
    const auto read = [](const QString &key) -> double {
        if (key == QStringLiteral("sheetLook.frame"))
            return SheetLook::frame();
        if (key == QStringLiteral("sheetLook.gap"))
            return SheetLook::gap();
        if (key == ClippingLevels::highlightKey)
            return ClippingLevels::highlight();
        if (key == ClippingLevels::shadowKey)
            return ClippingLevels::shadow();
        return double(SheetLook::hex(key.mid(10)));
    };
    // The type is judged before the range: a shadow level of 200.5 gives the standard 3, while the
    // whole number 200 is cut to 127. Frame widths may be fractions, but clipping levels must be
    // whole, though 200.0 stored as a double passes. Neither a Boolean nor NaN counts as a width.
    const Case cases[] = {
        {"frame too wide", "sheetLook.frame", qint64(30), 24},
        {"frame too narrow", "sheetLook.frame", qint64(1), 2},
        {"frame as text", "sheetLook.frame", QStringLiteral("10"), 8},
        {"frame as Boolean", "sheetLook.frame", true, 8},
        {"frame fraction", "sheetLook.frame", 9.5, 9.5},
        {"frame not finite", "sheetLook.frame", std::nan(""), 8},
        {"gap negative", "sheetLook.gap", qint64(-3), 0},
        {"gap as list", "sheetLook.gap", QVariantList{qint64(4)}, 6},
        {"highlight too low", "clipHighlightLevel", qint64(100), 128},
        {"highlight too high", "clipHighlightLevel", qint64(300), 255},
        {"highlight fraction", "clipHighlightLevel", 200.5, 252},
        {"highlight whole double", "clipHighlightLevel", 200.0, 200},
        {"highlight as text", "clipHighlightLevel", QStringLiteral("200"), 252},
        {"shadow negative", "clipShadowLevel", qint64(-5), 0},
        {"shadow too high", "clipShadowLevel", qint64(200), 127},
        {"shadow fraction", "clipShadowLevel", 200.5, 3},
        {"colour as text", "sheetLook.card", QStringLiteral("123456"), 0x6A6A6A},
        {"colour fraction", "sheetLook.card", 0.5, 0x6A6A6A},
        {"colour high bits kept", "sheetLook.card", qint64(0x7FFF0000), 0x7FFF0000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        Defaults::standard().setValue(key, c.stored);
        EXPECT_DOUBLE_EQ(read(key), c.expected);
        // Several rows share a key, so each starts from an empty one.
        Defaults::standard().remove(key);
    }
}

TEST_F(SheetLookTest, SettingAColourKeepsItsLowBitsAndPostsOnce)
{
    const QColor before = SheetLook::color(QStringLiteral("card"));
    EXPECT_EQ(before, QColor(0x6A, 0x6A, 0x6A));
    PostCounter posts(SheetLook::changed);
    // Only the low 24 bits are stored: 0x12FF0000 becomes 0xFF0000. Reading does not mask, as the
    // table above shows with 0x7FFF0000.
    SheetLook::set(QStringLiteral("card"), 0x12FF0000);
    EXPECT_EQ(Defaults::standard().integerValue(QStringLiteral("sheetLook.card")), qint64(0xFF0000));
    EXPECT_EQ(posts.count, 1);
    EXPECT_EQ(SheetLook::color(QStringLiteral("card")), QColor(255, 0, 0));
    EXPECT_FALSE(SheetLook::isStandard());

    // A colour equal to the standard is still written. isStandardShade therefore compares values
    // and does not ask whether the key exists.
    SheetLook::set(QStringLiteral("text"), 0xEDEDED);
    EXPECT_TRUE(Defaults::standard().contains(QStringLiteral("sheetLook.text")));
    EXPECT_TRUE(SheetLook::isStandardShade(QStringLiteral("text")));
}

TEST_F(SheetLookTest, ResetRemovesTheLookButNotTheClippingLevels)
{
    // Both levels differ from their standards, 252 and 3, so the checks at the end can tell a kept
    // value from one that fell back.
    Defaults::standard().setValue(ClippingLevels::highlightKey, qint64(200));
    Defaults::standard().setValue(ClippingLevels::shadowKey, qint64(9));
    Defaults::standard().setValue(QStringLiteral("sheetLook.frame"), 12.0);
    Defaults::standard().setValue(QStringLiteral("sheetLook.gap"), 1.0);
    SheetLook::set(QStringLiteral("sheet"), 0x010203);
    EXPECT_EQ(SheetLook::color(QStringLiteral("sheet")), QColor(1, 2, 3));
    // Created after set(), whose own post would otherwise be counted too.
    PostCounter posts(SheetLook::changed);

    SheetLook::reset();

    for (const char *key : lookKeys)
        EXPECT_FALSE(Defaults::standard().contains(QString::fromLatin1(key))) << key;
    // Three stored keys go, yet observers hear of it once.
    EXPECT_EQ(posts.count, 1);
    EXPECT_TRUE(SheetLook::isStandard());
    EXPECT_EQ(SheetLook::color(QStringLiteral("sheet")), QColor(0x47, 0x47, 0x47));
    EXPECT_EQ(ClippingLevels::highlight(), 200);
    EXPECT_EQ(ClippingLevels::shadow(), 9);
}

// A channel of 0.5 is 127.5 on the 0 to 255 scale and rounds up to 128, hence 0x80 in the first
// result. A colour given as HSV is converted to RGB first, and an invalid QColor packs as the grey
// 0x808080.
TEST_F(SheetLookTest, ChosenColoursPackInSRGBRoundingHalvesUp)
{
    EXPECT_EQ(SheetLook::hexFrom(QColor::fromRgbF(1.0f, 0.5f, 0.0f)), 0xFF8000);
    EXPECT_EQ(SheetLook::hexFrom(QColor(0x12, 0x34, 0x56)), 0x123456);
    EXPECT_EQ(SheetLook::hexFrom(QColor::fromHsv(0, 255, 255)), 0xFF0000);
    EXPECT_EQ(SheetLook::hexFrom(QColor()), 0x808080);
}
