#include "KorveloCore/Metadata/ExifDate.h"

#include <QTimeZone>
#include <gtest/gtest.h>

TEST(ExifDate, TextsAreLocalWallClockTimes)
{
    // The test runner pins the zone to UTC; the reading must follow the machine's zone.
    const auto date = ExifDate::parse(QStringLiteral("2024:05:18 14:03:07"));
    ASSERT_TRUE(date);
    EXPECT_EQ(*date, QDateTime(QDate(2024, 5, 18), QTime(14, 3, 7), QTimeZone::systemTimeZone()));

    for (const char *text : {"2024-05-18 14:03:07", "2024:05:18 14:03", "2024:05:18 14:03:07 ", "2024:13:01 00:00:00",
                             "0000:00:00 00:00:00", "2024:05:18T14:03:07", "", "    :  :     :  :  "}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ExifDate::parse(QString::fromLatin1(text)));
    }
}
