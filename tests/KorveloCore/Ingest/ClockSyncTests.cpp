/*
 * Checks the arithmetic of a camera's clock error, from the text of a clock code to the words
 * shown for the result. `payload` writes an instant and its zone offset as text and `parse` reads
 * it back; `offset` compares such readings with the camera's times, `shift` moves a camera time by
 * seconds, and `describe` words the seconds. A positive offset means the camera is slow. Offsets
 * and shifts are differences between wall clocks, not elapsed time, which is why many cases sit on
 * a daylight saving change.
 */
#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ClockSync, anOffsetIsWordedInTheUnitsThatMatterAndItsDirection)
{
    const struct
    {
        const char *name;
        // Seconds to add to the camera's time, so a negative value is a fast camera. A month
        // counts as 30 days and a year as 365: 5270400 s is 61 days, worded as 2 months 1 day.
        double offset;
        // Small units fall away as large ones appear: days carry only hours, months only days,
        // years only months. Units that are zero are left out, and months start at 60 days, so 59
        // days stay days.
        const char *words;
    } cases[] = {
        {"close enough", 0.02, "right"},
        {"just under the line", 0.049, "right"},
        {"the line itself", -0.05, "under a second out"},
        {"a fraction fast", -0.3, "under a second out"},
        {"half a second rounds up", 0.5, "1 s slow"},
        {"half a second fast", -0.5, "1 s fast"},
        {"a minute, no seconds", 60, "1 min slow"},
        {"minutes and seconds", -90, "1 min 30 s fast"},
        {"every small unit", 3661, "1 h 1 min 1 s slow"},
        {"a whole hour", 7200, "2 h slow"},
        {"a day", 86400, "1 day slow"},
        {"a day and an hour", 90000, "1 day 1 h slow"},
        {"days never carry minutes", 86461, "1 day slow"},
        {"fifty-nine days", 59 * 86400 + 7200, "59 days 2 h slow"},
        {"months and a day", 5270400, "2 months 1 day slow"},
        {"months never carry hours", 5184000 + 3600, "2 months slow"},
        {"a year", 31536000, "1 year slow"},
        {"a year and a month", 34128000, "1 year 1 month slow"},
        {"years fast", -2.0 * 31536000 - 3 * 2592000, "2 years 3 months fast"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClockSync::describe(c.offset), c.words) << c.name;
}

// None of these values fits an integer, and converting such a double is undefined in C++. NaN also
// fails every ordered comparison, so a limit written as a plain less-than test can let it through.
TEST(ClockSync, anOffsetBeyondAnyClockIsStillWorded)
{
    // A broken reading must not take the window down with it.
    for (double offset : {1e300, -std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_TRUE(ClockSync::describe(offset).contains("years")) << offset;
}

namespace {

QDateTime atMilliseconds(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

// `wholeSecond` marks a reading known only to the second, and `utcOffset` is the zone offset in
// seconds, or nullopt when the text gave none.
ClockSync::Reading reading(qint64 milliseconds, bool wholeSecond, std::optional<qint64> utcOffset)
{
    return {atMilliseconds(milliseconds), wholeSecond, utcOffset};
}

const QTimeZone berlin("Europe/Berlin");

// Berlin's wall clock, as a camera set to it writes its capture times.
QDateTime berlinWall(const char *text)
{
    // Text without a zone parses as the machine's local time, so only its date and time are kept
    // and placed in Berlin.
    return QDateTime(QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs).date(),
                     QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs).time(), berlin);
}

} // namespace

TEST(ClockSync, aClockTextIsReadStrictlyOrNotAtAll)
{
    const struct
    {
        const char *name;
        // KVCLOCK counts milliseconds and KVCLOCKS seconds. The offset may be missing altogether,
        // but a colon with nothing after it is refused.
        const char *text;
        // nullopt means the whole text is refused. 9223372036854776 s fits 64 bits by itself, but
        // not once multiplied by 1000 into milliseconds, so that step needs its own overflow
        // check.
        std::optional<ClockSync::Reading> read;
    } cases[] = {
        {"precise without offset", "KVCLOCK:1500", reading(1500, false, std::nullopt)},
        {"whole second with offset", "KVCLOCKS:1:3600", reading(1000, true, 3600)},
        {"signs on both", "KVCLOCK:+1500:-3600", reading(1500, false, -3600)},
        {"later pieces ignored", "KVCLOCK:1500:3600:anything", reading(1500, false, 3600)},
        {"empty later piece ignored", "KVCLOCK:1500:3600:", reading(1500, false, 3600)},
        {"before 1970", "KVCLOCKS:-2:0", reading(-2000, true, 0)},
        {"largest precise", "KVCLOCK:9223372036854775807", reading(std::numeric_limits<qint64>::max(), false, std::nullopt)},
        {"offset beyond a day kept", "KVCLOCK:0:999999", reading(0, false, 999999)},
        {"empty offset", "KVCLOCK:1500:", std::nullopt},
        {"empty time", "KVCLOCK::3600", std::nullopt},
        {"nothing after the prefix", "KVCLOCK:", std::nullopt},
        {"lower case", "kvclock:1500:3600", std::nullopt},
        {"space before", " KVCLOCK:1500:3600", std::nullopt},
        {"space inside", "KVCLOCK: 1500:3600", std::nullopt},
        {"decimal point", "KVCLOCK:1500.5:0", std::nullopt},
        {"two signs", "KVCLOCK:--1500:0", std::nullopt},
        {"a sign alone", "KVCLOCK:+:0", std::nullopt},
        {"letters in the offset", "KVCLOCK:1500:1h", std::nullopt},
        {"overflows 64 bits", "KVCLOCK:9223372036854775808:0", std::nullopt},
        {"offset overflows", "KVCLOCK:1:99999999999999999999", std::nullopt},
        {"seconds past any instant", "KVCLOCKS:9223372036854776:0", std::nullopt},
        {"another code", "https://example.com/menu", std::nullopt},
        {"no colon", "KVCLOCK1500", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClockSync::parse(QLatin1String(c.text)), c.read) << c.name;
}

// Each instant is written both ways and read back. The whole-second form loses the fraction by
// rounding down, not towards zero, so that the true instant is never before the one read, even
// before 1970.
TEST(ClockSync, aClockTextCarriesTheInstantAndTheZoneOffsetAndReadsBack)
{
    const struct
    {
        const char *name;
        qint64 milliseconds;
        const char *zone;
        const char *precise;
        const char *wholeSecond;
    } cases[] = {
        {"just after 1970, an hour east", 1500, "UTC+01:00", "KVCLOCK:1500:3600", "KVCLOCKS:1:3600"},
        {"before 1970 counts down", -1500, "UTC", "KVCLOCK:-1500:0", "KVCLOCKS:-2:0"},
        {"a whole second before 1970", -2000, "UTC", "KVCLOCK:-2000:0", "KVCLOCKS:-2:0"},
        {"summer time in Berlin", 1719840645678, "Europe/Berlin", "KVCLOCK:1719840645678:7200",
         "KVCLOCKS:1719840645:7200"},
        {"winter time in Berlin", 1735732800999, "Europe/Berlin", "KVCLOCK:1735732800999:3600",
         "KVCLOCKS:1735732800:3600"},
        {"west of Greenwich", 1719840645000, "America/New_York", "KVCLOCK:1719840645000:-14400",
         "KVCLOCKS:1719840645:-14400"},
    };
    for (const auto &c : cases) {
        const QTimeZone zone(c.zone);
        const QDateTime instant = atMilliseconds(c.milliseconds);
        const QString precise = ClockSync::payload(instant, true, zone);
        const QString wholeSecond = ClockSync::payload(instant, false, zone);
        EXPECT_EQ(precise, QLatin1String(c.precise)) << c.name;
        EXPECT_EQ(wholeSecond, QLatin1String(c.wholeSecond)) << c.name;
        // Taken at the instant itself, as Berlin gives 7200 in summer and 3600 in winter.
        const qint64 offset = zone.offsetFromUtc(instant);
        EXPECT_EQ(ClockSync::parse(precise), reading(c.milliseconds, false, offset)) << c.name;
        // The % operator keeps the sign, so the remainder is first made positive: -1500 leaves
        // -500, then 500, and floors to -2000. The second % keeps an exact -2000 where it is.
        const qint64 floored = c.milliseconds - ((c.milliseconds % 1000) + 1000) % 1000;
        EXPECT_EQ(ClockSync::parse(wholeSecond), reading(floored, true, offset)) << c.name;
    }
}

// Adding 7200 s to 01:30 on the spring night must show 03:30, though only one hour really passes;
// adding them to the instant would show 04:30. Likewise the day across the spring change lasts 23
// hours and the one across the autumn change 25.
TEST(ClockSync, aShiftMovesTheWallClockReadingAcrossDaylightSaving)
{
    const struct
    {
        const char *name;
        // 02:30 on 27 October comes twice that night, so a shift by zero must return the same one
        // of the two that `berlinWall` picked.
        const char *camera; // Berlin wall clock
        double seconds;
        const char *shifted;
    } cases[] = {
        {"nothing moves by zero", "2024-03-31T01:59:59.500", 0, "2024-03-31T01:59:59.500"},
        {"zero on the autumn night", "2024-10-27T02:30:00", 0, "2024-10-27T02:30:00"},
        {"a plain minute", "2024-06-01T12:00:00", 125.25, "2024-06-01T12:02:05.250"},
        {"backwards", "2024-06-01T12:00:00", -90, "2024-06-01T11:58:30"},
        {"two wall-clock hours into summer time", "2024-03-31T01:30:00", 7200, "2024-03-31T03:30:00"},
        {"a day across the spring change", "2024-03-30T12:00:00", 86400, "2024-03-31T12:00:00"},
        {"a day back across the autumn change", "2024-10-27T12:00:00", -86400, "2024-10-26T12:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClockSync::shift(berlinWall(c.camera), c.seconds, berlin), berlinWall(c.shifted)) << c.name;
}

// Precise readings give their median, and whole-second ones are ignored as soon as one precise
// reading exists. Among whole seconds alone, each shot allows a range of offsets, and the result
// is the middle of what the ranges share.
TEST(ClockSync, aCameraOffsetIsTheMiddleOfItsClockShots)
{
    // Camera times in Berlin's summer; the clock was drawn there too unless said.
    const QDateTime camera = berlinWall("2024-06-01T12:00:00");
    const qint64 at = camera.toMSecsSinceEpoch();
    // `ahead` moves the clock's instant, not its wall time. With a zone of 3600 and nothing ahead,
    // the clock shows 11:00 against the camera's 12:00, hence -3600; 7200 ahead on UTC shows 12:00
    // too, hence 0.
    const auto shot = [&](double ahead, bool wholeSecond, std::optional<qint64> zone = std::nullopt) {
        return ClockSync::Shot{reading(at + qint64(ahead * 1000), wholeSecond, zone), camera};
    };
    // Length of the range a whole-second shot allows, from its own difference upwards. Shots at
    // 10, 10 and 11 share 11 to 10 + span, about 11.017, with its middle near 11.008; 10 and 12
    // share nothing, so the upper range alone gives 12 + span / 2.
    const double span = 61.0 / 60.0;
    const struct
    {
        const char *name;
        QList<ClockSync::Shot> shots;
        std::optional<double> offset;
    } cases[] = {
        {"no shot", {}, std::nullopt},
        {"one precise", {shot(2.5, false)}, 2.5},
        {"precise median of two", {shot(0.2, false), shot(0.4, false)}, 0.3},
        {"precise median of three", {shot(9, false), shot(-1, false), shot(1, false)}, 1},
        {"precise wins over whole seconds", {shot(10, true), shot(0.2, false), shot(12, true)}, 0.2},
        {"whole seconds overlapping", {shot(10, true), shot(10, true), shot(11, true)}, (11 + 10 + span) / 2},
        {"whole seconds apart take the upper middle", {shot(10, true), shot(12, true)}, 12 + span / 2},
        {"the clock's own zone wins", {shot(0, false, 3600)}, -3600},
        {"a clock drawn on UTC", {shot(7200, false, 0)}, 0},
    };
    for (const auto &c : cases) {
        const std::optional<double> offset = ClockSync::offset(c.shots, berlin);
        // Ends the test on a mismatch, so neither optional is read below while empty.
        ASSERT_EQ(offset.has_value(), c.offset.has_value()) << c.name;
        if (offset)
            EXPECT_NEAR(*offset, *c.offset, 1e-9) << c.name;
    }
}

TEST(ClockSync, aCameraTimeOnEitherSideOfTheChangeIsReadWithItsOwnOffset)
{
    // The camera stayed on winter time through the spring change: before it the camera is
    // right, after it an hour slow on the wall clock.
    const QDateTime clock = berlinWall("2024-03-31T03:30:00");
    // An hour before the clock's instant is 00:30 UTC, which Berlin shows as 01:30 because the
    // change lies between the two. Reading both with one offset would give 3600 instead of 7200.
    const QDateTime cameraWall = QDateTime::fromMSecsSinceEpoch(clock.toMSecsSinceEpoch() - 3600 * 1000, Qt::UTC);
    const ClockSync::Shot after{{clock, false, std::nullopt}, cameraWall};
    EXPECT_NEAR(*ClockSync::offset({after}, berlin), 7200, 1e-9); // 03:30 against 01:30
    // Clock and camera are the same instant before the change, so both get the winter offset and
    // nothing is left over.
    const QDateTime before = berlinWall("2024-03-31T01:00:00");
    EXPECT_NEAR(*ClockSync::offset({{{before, false, std::nullopt}, before}}, berlin), 0, 1e-9);
}
