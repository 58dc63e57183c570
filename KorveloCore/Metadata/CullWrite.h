#pragma once

#include "KorveloCore/Metadata/XMP.h"

#include <optional>

class Photo;

// One photo's change of stars, colour class or tag as it reaches its file. Only the values
// the change touched (those that differ between `before` and `after`) are set, on the
// values the file holds when its writer reads it under XMP::fileLock(): a value set
// meanwhile in another sheet on the same file, or by another program, is kept.
namespace CullWrite {

// Writes the change into the photo itself where it keeps its metadata inside (a JPEG, TIFF,
// HEIF or Photoshop document), else into its sidecar; returns the file written. A new
// sidecar keeps the camera's stars unless the change set the rating. Throws XMP::WriteError
// and leaves the file as it was.
QString write(const Photo &photo, const XMP::Fields &before, const XMP::Fields &after, const ColorClasses &classes,
              const std::optional<QString> &backupRoot);

} // namespace CullWrite
