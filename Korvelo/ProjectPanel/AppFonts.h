#pragma once

#include <QFont>
#include <QString>

// The display font of headings the program draws itself (the project panel's heading, the
// Home screen): the family "Outfit", registered for this process from "Fonts/Outfit.ttf"
// among the program's resources when that file is there, else the system font.
//
// Thread: main thread only.
namespace AppFonts {

// "Outfit" at `points` and `weight`; the application font at that size and weight when
// the family can't be had. The first call tries to register the font file, once.
QFont outfit(qreal points, QFont::Weight weight);

// The application font at `points` and `weight`. The design's points are the screen's
// device-independent pixels, whatever resolution the desktop reports for its fonts.
QFont system(qreal points, QFont::Weight weight);

// The font file looked for: "Fonts/Outfit.ttf" in the installed resources beside the
// program ("../share/korvelo" from its binary).
QString fontFile();

} // namespace AppFonts
