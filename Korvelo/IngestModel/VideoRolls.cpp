/*
 * Holds the set of video file extensions and the process-wide VideoRolls, swapped and handed out
 * under one mutex.
 */
#include "Korvelo/IngestModel/VideoRolls.h"

#include <mutex>

namespace {
std::mutex installLock;
std::shared_ptr<const VideoRolls> installedRolls;
} // namespace

const QSet<QString> &VideoRolls::videoExtensions()
{
    // Built once on first use, even with several threads calling; entries are lower case without a
    // dot, so lookups need that form.
    static const QSet<QString> extensions = {
        QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("mxf"), QStringLiteral("m4v"),
        QStringLiteral("mts"),  QStringLiteral("m2ts"), QStringLiteral("braw"), QStringLiteral("crm"),
        QStringLiteral("r3d"),  QStringLiteral("avi"), QStringLiteral("insv"),
    };
    return extensions;
}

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
