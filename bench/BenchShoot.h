#pragma once

#include <QByteArray>
#include <QString>

class Library;

namespace benchmark {
class State;
}

// A shoot of many RAW photos that costs no disk: one small real Canon RAW file (with its
// camera's maker, model, serial, lens and firmware) linked under `photos` names
// (IMG_00000.CR2, ...) in `folder`, each with a sidecar of its own that carries a
// photographer's rating, label and headline, as culled RAW files do.
namespace BenchShoot {

// The sidecar of photo number `photo`: its rating, label and headline change with the number.
QByteArray sidecarText(int photo);

// False when the camera sample could not be read.
bool makeLinkedRaws(const QString &folder, int photos);

// A shoot of `photos` linked RAWs in a temporary folder, made once per count for the run;
// empty when the camera sample could not be linked.
QString shootOf(int photos);

// The shoot for a benchmark that shows it in a widgets application: empty, with the run
// marked skipped and why, when there is no such application or no shoot.
QString shootForSheet(benchmark::State &state, int photos);

// Whether the sheet holds `photos` photos and has read the capture facts of every one.
bool everyFactRead(const Library &library, int photos);

} // namespace BenchShoot
