// The day arithmetic of projects. It works on seconds and the time zone's offset at the
// moment in question, with the zone as it is now rather than at the first call, so a
// change of zone while the program runs (a photographer travelling) takes effect for day
// numbers and day texts alike.
#include "KorveloCore/Ingest/Settings/IngestSettings.h"

#include "KorveloCore/Support/DateText.h"
#include "KorveloCore/Support/LocalZone.h"

#include <QDate>

#include <limits>

namespace {

constexpr qint64 secondsPerDay = 86400;
// Photos taken before this hour belong to the day before.
constexpr qint64 dayStartsAt = 6 * 3600;

qint64 floorDivide(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Seconds since 1970 as the local wall clock shows them.
qint64 localSeconds(const QDateTime &date)
{
    const qint64 seconds = floorDivide(date.toMSecsSinceEpoch(), 1000);
    return seconds + LocalZone::offsetAt(seconds);
}

} // namespace

QString IngestSettings::day(const QDateTime &date)
{
    return DateText::day(date);
}

std::optional<QDateTime> IngestSettings::parseDay(const QString &text)
{
    return DateText::parseDay(text);
}

qint64 IngestSettings::localDay(const QDateTime &date)
{
    return floorDivide(localSeconds(date), secondsPerDay);
}

std::optional<qint64> IngestSettings::projectDay(const QDateTime &date, const QDateTime &first, qint64 days)
{
    const qint64 local = localSeconds(date);
    const qint64 k = floorDivide(local, secondsPerDay) - localDay(first);
    const bool smallHours = local - floorDivide(local, secondsPerDay) * secondsPerDay < dayStartsAt;
    if (smallHours && k - 1 >= 0 && k - 1 <= days - 1)
        return k;
    if (k >= 0 && k <= days - 1)
        return k + 1;
    return std::nullopt;
}

// By the wall clock, like projectDay: six hours of elapsed time would reach another
// hour of the night on the days the clocks change, and name a photo's off-date folder
// after a day that projectDay does not give it.
QString IngestSettings::offDateKey(const QDateTime &date)
{
    const qint64 night = floorDivide(localSeconds(date) - dayStartsAt, secondsPerDay);
    return QDate(1970, 1, 1).addDays(night).toString(Qt::ISODate);
}

QString IngestSettings::offDateFolder(const QDateTime &date)
{
    return offDateKey(date) + QStringLiteral(", not a project day");
}

qint64 IngestSettings::daysAway(const QString &key, const QDateTime &first, qint64 days)
{
    const std::optional<QDateTime> midnight = parseDay(key);
    if (!midnight)
        return std::numeric_limits<qint64>::max();
    const qint64 k = localDay(midnight->addSecs(secondsPerDay / 2)) - localDay(first);
    if (k < 0)
        return -k;
    return std::max<qint64>(0, k - days + 1);
}
