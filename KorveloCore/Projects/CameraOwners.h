#pragma once

#include <QString>

#include <optional>

// Who owns which camera body, and the label that tells one photographer's bodies apart
// ("Camera A", "Camera B"): dictionaries keyed by the camera's serial key in the user's
// settings ("cameraOwners", "cameraLabels"). The ingest files photos under these names.
//
// Thread safety: every function may be called from any thread (the settings store
// serialises its own access).
namespace CameraOwners {

inline const QString ownersKey = QStringLiteral("cameraOwners");
inline const QString labelsKey = QStringLiteral("cameraLabels");

// The owner recorded for a serial key; none for an empty key, an unknown one, or a
// setting that is no dictionary of texts.
std::optional<QString> name(const QString &serial);
// The serial's stored label; when none is stored, "Camera A" for a camera without an
// owner, else the first of "Camera A" to "Camera Z" that the owner's other cameras do not
// use (or "Camera " and the count of used labels plus 1 when all are used), which is then
// stored.
QString label(const QString &serial);
// The short form of a model name for folder names: a leading maker's name dropped and
// spaces removed; the full name when nothing is left.
QString shortModel(const QString &model);

} // namespace CameraOwners
