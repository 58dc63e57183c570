#pragma once

#include <QString>

// A shoot of many RAW photos that costs no disk: one small real Canon RAW file (with its
// camera's maker, model, serial, lens and firmware) linked under `photos` names
// (IMG_00000.CR2, ...) in `folder`, each with a sidecar of its own that carries a
// photographer's rating, label and headline, as culled RAW files do.
namespace BenchShoot {

// False when the camera sample could not be read.
bool makeLinkedRaws(const QString &folder, int photos);

} // namespace BenchShoot
