#pragma once

#include <QColor>
#include <QPixmap>
#include <QSizeF>

// The small one-colour symbols of the program (hover buttons, marks, the magnifier cursor,
// menu items, the Home screen's tiles): shapes drawn here, never taken from the desktop's
// icon theme, which may lack an icon, be unable to draw it or stand a placeholder in its
// place. Never fetched from anywhere.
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
    Box,           // an empty tick box: untagged
    TickedBox,     // a ticked box: tagged
    Pencil,        // renaming
    Play,          // start playback: a triangle pointing right
    Pause,         // pause playback: two bars
    House,         // a house with its door: the Home screen
    // The Folder Organiser's pictures and folder rows: always drawn here, so the pictures
    // look the same on every desktop.
    MemoryCard,     // a card with a clipped corner
    ExternalDrive,  // a drive on a cable
    InternalDrive,  // the computer's own disk
    Laptop,         // the computer
    Person,         // a head and shoulders in a circle
    Calendar,       // a page of days
    Camera,         // a camera body with its lens
    Folder,         // a folder with its tab
    SelectsFolder,  // a starred folder in front of another
    ChevronRight,   // one step of a copy on its way
    ArrowDown,      // down to what follows
    ArrowRight,     // from a size to the size it becomes
    Tick,           // a check mark: chosen
    Warning,        // a triangle with an exclamation mark cut out of it
    FolderSettings, // a folder with a cog: choosing where things go
    // The Home screen's tiles, whatever the desktop's icon theme holds.
    Grid,        // three rows of three squares: the contact sheet
    Heart,       // a wedding
    Clock,       // a clock face: camera clocks
    VideoCamera, // a camera body with its viewfinder cone
    Gear,        // a cog: settings
};

// The symbol filled with `tint`, fitted into `size` points, for a device of `ratio`.
QPixmap pixmap(Symbol symbol, QSizeF size, const QColor &tint, qreal ratio);

// Whether `pixmap` shows nothing: every pixel fully transparent.
bool blank(const QPixmap &pixmap);

} // namespace Symbols
