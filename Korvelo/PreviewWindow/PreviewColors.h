#pragma once

#include <QColor>

// The colours the preview window's own views share.
//
// Thread: main thread only.
namespace PreviewColors {

// The sheet's card colour, deepened by the new look while the user keeps its standard
// shade: the tiles of the strip and of the face strip.
QColor card();
// The window's grey behind the photos and under the progress line.
inline QColor window() { return QColor::fromRgbF(0.09f, 0.09f, 0.09f); }

} // namespace PreviewColors
