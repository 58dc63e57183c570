#pragma once

#include <QString>

// Camera clocks as people read them. An offset is the seconds to add to a camera's
// wall-clock time to get the true wall-clock time: positive when the camera is behind
// ("slow"), negative when it is ahead ("fast").
//
// Thread: any; pure functions.
namespace ClockSync {

// "right" below 0.05 s either way, "under a second out" below half a second, otherwise the
// size from years down to seconds with the larger units only ("1 day 1 h", never minutes
// beside days) and "slow" or "fast": "1 min 30 s fast". A month is 30 days, a year 365.
QString describe(double offset);

} // namespace ClockSync
