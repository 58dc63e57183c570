#pragma once

#include "Korvelo/IngestModel/IngestModel.h"

#include <QProcessEnvironment>

#include <chrono>

// A rehearsal's slow disk ("PLAN_DELAY"): every ingest plan takes longer to make, so the
// run's steps after a replan meet a plan still being made, and a plan slower than the
// run's wait for it runs that wait out.
namespace PlanDelay {

// The seconds "PLAN_DELAY" in `environment` gives; none when absent, negative or no number.
inline double seconds(const QProcessEnvironment &environment)
{
    bool read = false;
    const double seconds = environment.value(QStringLiteral("PLAN_DELAY")).trimmed().toDouble(&read);
    return read && seconds >= 0 ? seconds : 0.0;
}

// Every ingest plan made from now on takes `seconds` longer.
inline void apply(double seconds)
{
    IngestModel::testPlanDelay = std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
}

} // namespace PlanDelay
