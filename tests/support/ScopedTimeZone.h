#pragma once

#include "tests/support/ScopedEnvironmentVariable.h"

#include <ctime>
#include <optional>

// Pins the process's time zone (TZ, then tzset) for one test and puts the previous one
// back at the end, so date texts and day arithmetic can be checked on a known zone,
// daylight-saving changes included.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
    {
        m_zone.emplace("TZ", zone);
        tzset();
    }

    ~ScopedTimeZone()
    {
        m_zone.reset();
        tzset();
    }

    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::optional<ScopedEnvironmentVariable> m_zone;
};
