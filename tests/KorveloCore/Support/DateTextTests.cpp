/*
 * Checks formatting and parsing of dates by Unicode patterns, with the process's time zone set for
 * the length of a scope.
 */
#include "KorveloCore/Support/DateText.h"

#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

TEST(DateText, FormatsWithUnicodePatternLettersInTheCurrentZone)
{
    const QDateTime moment(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC);
    {
        ScopedTimeZone zone("Europe/London"); // 01:30 BST; an hour later clocks have gone back
        EXPECT_EQ(DateText::format(moment, QStringLiteral("d MMMM yyyy HH:mm zzz"), "en_GB"), "25 October 2026 01:30 BST");
        EXPECT_EQ(DateText::format(moment, QStringLiteral("EEE dd-MM-yy"), "en_US_POSIX"), "Sun 25-10-26");
        // One hour on it is 01:30 again, now in winter time, and only the offset tells the two
        // apart.
        EXPECT_EQ(DateText::format(moment.addSecs(3600), QStringLiteral("HHmmssxx"), "en_US_POSIX"), "013000+0000");
    }
    {
        // A TZ rule that names no zone of the database still gives its offset.
        ScopedTimeZone zone("XYZ-3");
        // POSIX rules count westward, so -3 means three hours ahead of UTC.
        EXPECT_EQ(DateText::format(moment, QStringLiteral("yyyy-MM-dd HH:mm"), "en_US_POSIX"), "2026-10-25 03:30");
    }
}

TEST(DateText, ParsesWholeTextsOnly)
{
    ScopedTimeZone zone("America/New_York");
    // Midnight in New York in December is 05:00 UTC.
    EXPECT_EQ(DateText::parse(QStringLiteral("2026-12-01"), QStringLiteral("yyyy-MM-dd"), "en_US_POSIX"),
              QDateTime(QDate(2026, 12, 1), QTime(5, 0), Qt::UTC));
    // The second has a valid date followed by a stray letter, the last the right shape but no such
    // month.
    for (const char *bad : {"yesterday", "2026-12-01x", "", "2026-13-01"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(DateText::parse(QLatin1String(bad), QStringLiteral("yyyy-MM-dd"), "en_US_POSIX"), std::nullopt);
    }
}
