/*
 * Puts a clock offset into words. The sign only picks "slow" or "fast"; the size is compared with
 * the two small limits first, then rounded to whole seconds and split by integer division,
 * starting from the largest unit that applies. What is left below the last unit shown is cut off,
 * not rounded.
 */
#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include <QStringList>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t minute = 60;
constexpr std::int64_t hour = 3600;
constexpr std::int64_t day = 86400;
constexpr std::int64_t month = 30 * day;
constexpr std::int64_t year = 365 * day;

QString part(std::int64_t count, const char *one, const char *many)
{
    return QString::number(count) + u' ' + QLatin1String(count == 1 ? one : many);
}

// Whole seconds, halves away from zero. Past what 64 bits hold (or not a number) the
// largest count stands in: converting such a double to an integer is undefined.
std::int64_t wholeSeconds(double magnitude)
{
    constexpr double largest = 9.0e18;
    return magnitude < largest ? std::int64_t(std::round(magnitude)) : std::int64_t(largest);
}

// For example, 400 days gives "1 year 1 month": the 35 days past the year hold one month, and the
// last 5 days are dropped.
QStringList parts(std::int64_t n)
{
    QStringList made;
    if (n >= year) {
        made.append(part(n / year, "year", "years"));
        if (n % year >= month)
            made.append(part(n % year / month, "month", "months"));
    } else if (n >= 2 * month) {
        // Months start at 60 days, so 45 days reads "45 days".
        made.append(part(n / month, "month", "months"));
        if (n % month >= day)
            made.append(part(n % month / day, "day", "days"));
    } else if (n >= day) {
        made.append(part(n / day, "day", "days"));
        if (n % day >= hour)
            made.append(part(n % day / hour, "h", "h"));
    } else {
        if (n >= hour)
            made.append(part(n / hour, "h", "h"));
        if (n % hour >= minute)
            made.append(part(n % hour / minute, "min", "min"));
        if (n % minute > 0 || made.isEmpty())
            made.append(part(n % minute, "s", "s"));
    }
    return made;
}

} // namespace

QString ClockSync::describe(double offset)
{
    const double magnitude = std::abs(offset);
    if (magnitude < 0.05)
        return QStringLiteral("right");
    // From 0.5 up, rounding gives at least 1, so parts gets no zero from here.
    if (magnitude < 0.5)
        return QStringLiteral("under a second out");
    return parts(wholeSeconds(magnitude)).join(u' ') + (offset > 0 ? QStringLiteral(" slow") : QStringLiteral(" fast"));
}
