#pragma once

#include "KorveloCore/Photos/Photo.h"

#include <QString>
#include <QStringList>

#include <optional>

// The photo tools that make new files from RAWs: the camera's embedded preview saved as a
// JPEG beside the RAW, and DNGs made by the outside DNG converter. Neither changes the
// RAW. Any thread; both block it until their file is written or the converter exits.
namespace Tools {

// The RAW's embedded preview, upright at its full size, written beside it as stem.JPG
// (or the first free stem-A.JPG, stem-B.JPG ...) with every metadata value the export
// engine carries and the sidecar's IPTC values, at `quality` (0 to 1). Returns the new
// file's path. Throws Exporter::Failure (unreadable for a file that is no RAW or has no
// readable preview, naming the photo) and the export engine's write failures.
QString extractPreview(const Photo &photo, double quality);

// The DNG converter's executable, none where none is installed; whether it can be run.
std::optional<QString> dngConverter();
bool hasDNGConverter();

// Converts `raws` into DNGs in `folder`, all in one run of the converter, waiting for it
// to exit. Throws Uploader::Failure when there is no converter, it can't be started or
// it exits with a failure.
void convertToDNG(const QStringList &raws, const QString &folder);

} // namespace Tools
