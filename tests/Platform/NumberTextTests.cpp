/*
 * Checks that numbers written to and read from file texts keep the C form under a German user
 * locale. The fixture changes Qt's default locale around each test. One test covers writing and
 * reading back, the other the texts that parsing must refuse.
 */
#include "Platform/Text/NumberText.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Even with a user language that writes "1,5" and groups thousands, file texts stay C.
class GermanUser : public testing::Test
{
protected:
    // The default locale is shared by the whole process, so TearDown sets C again for the tests
    // that follow.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(GermanUser, NumberTextIsAlwaysCLocale)
{
    // Shows that the German locale is really in force; without it the checks below would prove
    // nothing.
    ASSERT_EQ(QLocale().toString(1.5), "1,5");
    EXPECT_EQ(NumberText::fixed(1234.5, 2), "1234.50");
    // A negative value that rounds to zero keeps its sign.
    EXPECT_EQ(NumberText::fixed(-0.004, 2), "-0.00");
    struct Case
    {
        double value;
        const char *text;
    } cases[] = {
        {1.0, "1.0"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1234567.0, "1234567.0"}, {1e21, "1e+21"},
        {1.0 / 3.0, "0.3333333333333333"}, {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText::shortest(c.value), c.text);
        // Infinity is written as "inf" but left out of the round trip; finite values must come
        // back exactly equal, not just close.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(NumberText::toDouble(NumberText::shortest(c.value)), c.value);
        }
    }
}

TEST_F(GermanUser, ParsingAcceptsOnlyAWholeCLocaleNumber)
{
    EXPECT_EQ(NumberText::toDouble("1.5"), 1.5);
    EXPECT_EQ(NumberText::toDouble("-2e3"), -2000.0);
    EXPECT_EQ(NumberText::toInteger("64000000"), 64000000);
    EXPECT_EQ(NumberText::toInteger("-7"), -7);
    for (const char *bad : {"1,5", "1.000,5", "1,000", " 1.5", "1.5 ", "", "1.5x", "abc"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(NumberText::toDouble(bad), std::nullopt);
    }
    // The last text is 2^63, one more than the largest signed 64-bit number, so an overflow is
    // refused and not wrapped or clamped.
    for (const char *bad : {"1.5", "1,000", " 7", "7 ", "", "9223372036854775808"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(NumberText::toInteger(bad), std::nullopt);
    }
}
