/*
 * Checks how Exif and XMP date texts become date-times. An accepted text has to give the clock
 * time as written, placed in the system's zone, and a malformed one has to give no value.
 */
#include "KorveloCore/Metadata/ExifDate.h"

#include <QTimeZone>
#include <gtest/gtest.h>

TEST(ExifDate, TextsAreLocalWallClockTimes)
{
    // The test runner pins the zone to UTC; the reading must follow the machine's zone.
    const auto date = ExifDate::parse(QStringLiteral("2024:05:18 14:03:07"));
    ASSERT_TRUE(date);
    EXPECT_EQ(*date, QDateTime(QDate(2024, 5, 18), QTime(14, 3, 7), QTimeZone::systemTimeZone()));

    // The form is fixed to the character: missing seconds or a trailing space is refused, and so
    // are month 13 and the blank date Exif uses for an unknown time.
    for (const char *text : {"2024-05-18 14:03:07", "2024:05:18 14:03", "2024:05:18 14:03:07 ", "2024:13:01 00:00:00",
                             "0000:00:00 00:00:00", "2024:05:18T14:03:07", "", "    :  :     :  :  "}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ExifDate::parse(QString::fromLatin1(text)));
    }
}

TEST(ExifDate, XmpTextsAreLocalWallClockTimesWhateverTheirZone)
{
    const struct
    {
        const char *text;
        QTime time;
        // Null where the text has no fraction. The digits are kept as text, so the leading zero of
        // 045 survives.
        const char *subsecond;
    } rows[] = {
        {"2024-05-18T14:03:07", QTime(14, 3, 7), nullptr},
        {"2024-05-18T14:03:07.045+02:00", QTime(14, 3, 7), "045"},
        {"2024-05-18T14:03:07Z", QTime(14, 3, 7), nullptr},
        {"2024-05-18T14:03-07:00", QTime(14, 3), nullptr},
        {" 2024-05-18 ", QTime(0, 0), nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        const auto read = ExifDate::parseXmp(QString::fromLatin1(row.text));
        ASSERT_TRUE(read);
        // The offset is dropped, not converted: 14:03:07.045+02:00 stays 14:03:07.
        EXPECT_EQ(read->date, QDateTime(QDate(2024, 5, 18), row.time, QTimeZone::systemTimeZone()));
        EXPECT_EQ(read->subsecond, row.subsecond ? std::optional<QString>(row.subsecond) : std::nullopt);
    }
    for (const char *text : {"2024", "2024-05", "2024:05:18 14:03:07", "2024-05-18T14", "2024-13-18T14:03:07",
                             "2024-05-18T25:00:00", "2024-05-18T14:03:07+2", "2024-05-18T14:03:07.", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ExifDate::parseXmp(QString::fromLatin1(text)));
    }
}
