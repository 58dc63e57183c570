#pragma once

#include <QImage>

// Wall clocks on a grey wall, in a 2048-pixel picture: eight round white and cream faces 44
// pixels wide with twelve hour marks and two hands set to as many times, drawn for the
// purpose. The face network takes some of them for faces at the ingest's score, though no
// face's landmarks fit them.
namespace WallClocks {

QImage picture();

} // namespace WallClocks
