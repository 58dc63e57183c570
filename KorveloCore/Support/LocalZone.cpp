#include "KorveloCore/Support/LocalZone.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace LocalZone {

namespace {

void refreshEverySecond()
{
    static std::atomic<qint64> lastRefresh{-1000000}; // milliseconds of the steady clock
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    qint64 last = lastRefresh.load(std::memory_order_relaxed);
    // tzset() is thread-safe in glibc; the exchange only keeps the callers from all
    // re-reading the zone at once.
    if (now - last >= 1000 && lastRefresh.compare_exchange_strong(last, now))
        tzset();
}

} // namespace

qint64 offsetAt(qint64 secondsSinceEpoch)
{
    refreshEverySecond();
    const time_t moment = time_t(secondsSinceEpoch);
    struct tm local = {};
    localtime_r(&moment, &local);
    return local.tm_gmtoff;
}

} // namespace LocalZone
