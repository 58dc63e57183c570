#pragma once

#include "Korvelo/IngestModel/Video/VideoIngestModel.h"
#include "Korvelo/IngestModel/Video/VideoReports.h"

#include <QString>

// The sentences of the video ingest window, worked out from its model each time it is
// drawn.
namespace VideoIngestTexts {

// A roll's length rounded to whole seconds: "14 min 3 s", from an hour on "1 h 2 min".
QString length(double seconds);
// The line that sums up a reported roll: its clips, length and camera clock.
QString clockText(const VideoReports::Roll &roll);
// A read card's clips, size and camera: "12 clips · 48 GB · ILCE-7SM3".
QString cardSummary(const VideoIngestModel::Card &card);
// The videographer folder a camera without a serial number is filed under.
QString plainOwner(const SourceFile &camera);
// "→ Video › day › videographer › camera › roll".
QString rollLine(const QString &folder);
// The window's status line; none when it has nothing to say.
std::optional<QString> status(const VideoIngestModel &model);

} // namespace VideoIngestTexts
