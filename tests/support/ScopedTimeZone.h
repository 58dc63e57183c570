#pragma once

#include <QByteArray>

#include <cstdlib>
#include <ctime>

// Pins the process's time zone (TZ, then tzset) for one test and puts the previous one
// back at the end, so date texts and day arithmetic can be checked on a known zone,
// daylight-saving changes included.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }

    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_had;
    QByteArray m_previous;
};
