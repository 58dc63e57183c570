/*
 * Keeps one VideoRolls for the whole process behind a mutex; callers share ownership, so a later
 * install leaves theirs alive.
 */
#include "Korvelo/IngestModel/Video/VideoRolls.h"

#include <mutex>

namespace {
std::mutex installLock;
std::shared_ptr<const VideoRolls> installedRolls;
} // namespace

std::shared_ptr<const VideoRolls> VideoRolls::installed()
{
    std::scoped_lock lock(installLock);
    return installedRolls;
}

void VideoRolls::install(std::shared_ptr<const VideoRolls> rolls)
{
    std::scoped_lock lock(installLock);
    installedRolls = std::move(rolls);
}
