#include "Korvelo/Common/ColorClassSwatches.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Platform/Defaults.h"
#include "Platform/Notifications.h"

#include <gtest/gtest.h>

namespace {

class SheetSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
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

    Defaults::standard().setValue(QStringLiteral("sheetLook.card"), QStringLiteral("123456"));
    EXPECT_EQ(SheetLook::color(QStringLiteral("card")), QColor(0x6A, 0x6A, 0x6A));
    EXPECT_TRUE(SheetLook::isStandardShade(QStringLiteral("card")));
}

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
        Defaults::standard().setValue(QStringLiteral("sheetLook.frame"), c.stored);
        Defaults::standard().setValue(QStringLiteral("sheetLook.gap"), c.stored);
        EXPECT_DOUBLE_EQ(SheetLook::frame(), c.frame);
        EXPECT_DOUBLE_EQ(SheetLook::gap(), c.gap);
    }
}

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
    colors[4] = QColor(1, 2, 3);
    ColorClassSwatches::setSwatches(colors);
    const QStringList stored = Defaults::standard().stringListValue(QStringLiteral("colorClassColors")).value();
    EXPECT_EQ(stored.first(), QStringLiteral("FF483E"));
    EXPECT_EQ(stored.at(4), QStringLiteral("010203"));
    EXPECT_EQ(ColorClassSwatches::swatch(5), QColor(1, 2, 3));
    EXPECT_EQ(ColorClassSwatches::swatch(0), std::nullopt);
    EXPECT_EQ(ColorClassSwatches::swatch(9), std::nullopt);

    ColorClassSwatches::setSwatches(std::nullopt);
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("colorClassColors")));
    EXPECT_EQ(ColorClassSwatches::swatch(5), QColor(0xFA, 0x68, 0xFB));
    EXPECT_EQ(posts, 2);
}
