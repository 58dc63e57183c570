/*
 * Adapts the core's ClockSync to the ClockSearch interface. Both calls copy their input into the
 * core's types and let ClockSync do the work; a search then copies the shots back, so callers see
 * no core type. No state is kept between calls.
 */
#include "Korvelo/IngestModel/Clocks/CoreClockSearch.h"

#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include <limits>

namespace {

ClockSearch::Reading toIngest(const ClockSync::Reading &reading)
{
    std::optional<int> utcOffset;
    // No zone is further from UTC than a day; an offset beyond an int names no zone at all.
    if (reading.utcOffset && *reading.utcOffset >= std::numeric_limits<int>::min()
        && *reading.utcOffset <= std::numeric_limits<int>::max())
        utcOffset = int(*reading.utcOffset);
    return {reading.time, reading.wholeSecond, utcOffset};
}

ClockSync::Reading toCore(const ClockSearch::Reading &reading)
{
    // Both arms of the conditional need one type. Widening an int to qint64 loses nothing, so only
    // toIngest() needs a range check.
    return {reading.time, reading.wholeSecond,
            reading.utcOffset ? std::optional<qint64>(*reading.utcOffset) : std::nullopt};
}

} // namespace

ClockSearch::Results CoreClockSearch::search(const Photos &photos, bool endsOnly, int threads,
                                             const std::function<bool()> &isCancelled,
                                             const Progress &progress) const
{
    ClockSync::Photos looked;
    for (auto camera = photos.cbegin(); camera != photos.cend(); ++camera)
        for (const Photo &photo : camera.value())
            looked[camera.key()].append({photo.url, photo.camera});
    // An entry comes into being only when a shot is appended, so a key whose list of shots is
    // empty is absent from the results.
    Results results;
    const ClockSync::Shots found = ClockSync::search(looked, endsOnly, threads, isCancelled, progress);
    for (auto camera = found.cbegin(); camera != found.cend(); ++camera)
        for (const ClockSync::Shot &shot : camera.value())
            results[camera.key()].append({toIngest(shot.clock), shot.camera});
    return results;
}

std::optional<double> CoreClockSearch::offset(const QList<Found> &readings, const QTimeZone &zone) const
{
    QList<ClockSync::Shot> shots;
    for (const Found &found : readings)
        shots.append({toCore(found.clock), found.camera});
    return ClockSync::offset(shots, zone);
}
