#pragma once

#include <QColor>
#include <QPixmap>
#include <QSizeF>

// The small one-colour symbols of the sheet (hover buttons, marks, the magnifier cursor):
// the desktop's icon theme where it has the icon, else a shape drawn here, so a machine
// without a theme still shows every symbol. Never fetched from anywhere.
//
// Thread: main thread only (pixmaps are cached).
namespace Symbols {

enum class Symbol {
    Magnifier,     // preview
    RotateLeft,    // counter-clockwise arrow
    RotateRight,   // clockwise arrow
    Info,          // metadata info
    Crop,          // cropped photo
    PaperPlane,    // sent as a live request
    CheckSeal,     // Content Credentials that check out (or could not be decided)
    CrossSeal,     // invalid Content Credentials
    PlusMagnifier, // the in-sheet magnifier cursor
    MinusMagnifier, // the loupe's zoom-out cursor
    Stack,         // a stack of frames
    Play,          // start playback: a triangle pointing right
    Pause,         // pause playback: two bars
};

// The symbol filled with `tint`, fitted into `size` points, for a device of `ratio`.
QPixmap pixmap(Symbol symbol, QSizeF size, const QColor &tint, qreal ratio);

} // namespace Symbols
