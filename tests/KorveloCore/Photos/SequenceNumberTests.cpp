/*
 * Checks how a text such as A0007 splits into prefix, value and width, how it is written back and
 * advanced, and how the current number is kept. The current number lives in one setting shared by
 * the whole process, so the tests that touch it set their own start and remove the key at the end.
 * A claim moves that stored number on only while it still equals the one the caller read.
 */
#include "KorveloCore/Photos/SequenceNumber.h"

#include "Platform/Settings/Defaults.h"

#include <gtest/gtest.h>

#include <limits>

TEST(SequenceNumber, Parsing)
{
    struct Row
    {
        QString text;
        std::optional<SequenceNumber> expected;
    };
    // Only the digits at the very end form the value, and their count is the width: 2024-001 keeps
    // 2024- as its prefix, with value 1 and width 3.
    const Row rows[] = {
        {"A0007", SequenceNumber{"A", 7, 4}},
        {"2024-001", SequenceNumber{"2024-", 1, 3}},
        {"007", SequenceNumber{"", 7, 3}},
        {"IMG", std::nullopt},
        {"x", std::nullopt},
        {"", std::nullopt},
        {QString::fromUtf8("A\u0663"), std::nullopt},      // ends in an Arabic-Indic digit
        {QString::fromUtf8("A1\u0663"), std::nullopt},     // the run holds a non-ASCII digit
        {"A9223372036854775808", std::nullopt},            // beyond the 64-bit range
        {"A9223372036854775807", SequenceNumber{"A", std::numeric_limits<qint64>::max(), 19}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SequenceNumber::parse(row.text), row.expected) << row.text.toStdString();
}

TEST(SequenceNumber, TextAndAdvance)
{
    SequenceNumber a = *SequenceNumber::parse("A0009");
    a.advance();
    EXPECT_EQ(a.text(), "A0010");
    // The width is a minimum, so a carry makes the text longer instead of wrapping to 0000.
    SequenceNumber b = *SequenceNumber::parse("A9999");
    b.advance();
    EXPECT_EQ(b.text(), "A10000");
    EXPECT_EQ((SequenceNumber{"X", 100, 2}.text()), "X100");
    EXPECT_EQ((SequenceNumber{"", 5, 0}.text()), "5");
}

TEST(SequenceNumber, AdvanceStopsAtTheLargestValue)
{
    // One more would overflow a signed 64-bit integer, which is undefined in C++, so the value has
    // to stay put.
    SequenceNumber number{"A", std::numeric_limits<qint64>::max(), 4};
    number.advance();
    EXPECT_EQ(number.value, std::numeric_limits<qint64>::max());
    EXPECT_EQ(number.text(), "A9223372036854775807");
}

TEST(SequenceNumber, CurrentLivesInTheSetting)
{
    Defaults &settings = Defaults::standard();
    settings.remove("seqn");
    EXPECT_EQ(SequenceNumber::current(), (SequenceNumber{"", 1, 4}));
    EXPECT_EQ(SequenceNumber::current().text(), "0001");

    settings.setValue("seqn", "abc");
    EXPECT_EQ(SequenceNumber::current().text(), "0001");
    settings.setValue("seqn", 42);
    EXPECT_EQ(SequenceNumber::current().text(), "0001") << "a number that is not text does not parse";

    // The setting holds the text, not the value, so the width of 3 survives the round trip as
    // W-012.
    SequenceNumber::setCurrent(SequenceNumber{"W-", 12, 3});
    EXPECT_EQ(settings.value("seqn"), QVariant("W-012"));
    EXPECT_EQ(SequenceNumber::current(), (SequenceNumber{"W-", 12, 3}));
    settings.remove("seqn");
}

TEST(SequenceNumber, AClaimTakesNumbersOnlyFromTheNumberItWasMadeFrom)
{
    SequenceNumber::setCurrent(SequenceNumber{"A", 1, 4});
    // Claiming 120 numbers from 1 takes 1 to 120 and leaves 121 as the next.
    EXPECT_TRUE(SequenceNumber::claim(SequenceNumber{"A", 1, 4}, 120));
    EXPECT_EQ(SequenceNumber::current().text(), "A0121");
    // Read before that claim: those numbers are gone, so nothing is taken twice.
    EXPECT_FALSE(SequenceNumber::claim(SequenceNumber{"A", 1, 4}, 3));
    EXPECT_EQ(SequenceNumber::current().text(), "A0121");
    Defaults::standard().remove("seqn");
}
