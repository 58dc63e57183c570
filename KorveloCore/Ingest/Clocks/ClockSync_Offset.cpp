#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include <algorithm>
#include <vector>

namespace {

// A whole-second reading may have been taken at any moment of the second it shows, and the
// camera's own second is cut the same way: the clock's true wall time lies somewhere in a
// span this wide past the difference.
constexpr double wholeSecondSpan = 61.0 / 60.0;

// Clock wall time minus camera wall time, taken in whole milliseconds first: as seconds
// since 1970 a double keeps only about a tenth of a microsecond, and the medians of two
// readings would show it.
double difference(const ClockSync::Shot &shot, const QTimeZone &zone)
{
    const qint64 clockZone = shot.clock.utcOffset.value_or(zone.offsetFromUtc(shot.clock.time));
    const qint64 cameraZone = zone.offsetFromUtc(shot.camera);
    const qint64 apart = shot.clock.time.toMSecsSinceEpoch() - shot.camera.toMSecsSinceEpoch();
    return double(apart) / 1000.0 + double(clockZone - cameraZone);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double wholeSecondMiddle(std::vector<double> values)
{
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    if (*lo + wholeSecondSpan >= *hi)
        return (*hi + *lo + wholeSecondSpan) / 2.0; // the middle of what every span shares
    for (double &value : values)
        value += wholeSecondSpan / 2.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

std::optional<double> ClockSync::offset(const QList<Shot> &shots, const QTimeZone &zone)
{
    if (shots.isEmpty())
        return std::nullopt;
    std::vector<double> precise;
    std::vector<double> wholeSeconds;
    for (const Shot &shot : shots)
        (shot.clock.wholeSecond ? wholeSeconds : precise).push_back(difference(shot, zone));
    return precise.empty() ? wholeSecondMiddle(wholeSeconds) : median(precise);
}
