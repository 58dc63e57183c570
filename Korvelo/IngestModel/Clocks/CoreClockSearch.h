#pragma once

#include "Korvelo/IngestModel/Clocks/ClockSearch.h"

// The ingest's clock search done by the core's camera clocks: the QR clock read from each
// photo's preview, and the camera offset from the readings. Installed when the program
// starts.
//
// Threads: any, as ClockSearch.
class CoreClockSearch : public ClockSearch
{
public:
    Results search(const Photos &photos, bool endsOnly, int threads, const std::function<bool()> &isCancelled,
                   const Progress &progress) const override;
    std::optional<double> offset(const QList<Found> &readings, const QTimeZone &zone) const override;
};
