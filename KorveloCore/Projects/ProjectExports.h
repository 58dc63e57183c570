#pragma once

#include <QString>

#include <optional>

// Where exports of a project's RAW photos go: "FINALS/Exports" in the project's folder,
// so finished pictures never land among the originals. Any thread.
namespace ProjectExports {

// The export folder for the photo at `photoPath`: only for a project kept as RAWS and
// FINALS, and only for a photo under its RAW folder ("RAWS" without a folder plan, the
// plan's parent folder, or the project folder itself when the plan has none).
std::optional<QString> folderFor(const QString &photoPath);

} // namespace ProjectExports
