/*
 * Sums the planned copies' source sizes; no copies give 0.
 */
#include "KorveloCore/Ingest/Settings/SourcePlan.h"

std::int64_t SourcePlan::bytes() const
{
    std::int64_t total = 0;
    for (const PlannedCopy &copy : copies)
        total += copy.source.size;
    return total;
}
