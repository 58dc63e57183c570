/*
 * Holds the one installed clock search behind a mutex; a caller's shared pointer keeps its search
 * alive after another is installed.
 */
#include "Korvelo/IngestModel/Clocks/ClockSearch.h"

#include <mutex>

namespace {

std::mutex installLock;
std::shared_ptr<const ClockSearch> current;

} // namespace

std::shared_ptr<const ClockSearch> ClockSearch::installed()
{
    const std::lock_guard lock(installLock);
    return current;
}

void ClockSearch::install(std::shared_ptr<const ClockSearch> search)
{
    const std::lock_guard lock(installLock);
    current = std::move(search);
}
