#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The tones of the ingest window's lesser and signal texts (notes, warnings, verdicts),
// taken from the program's palette and made readable, at body text's contrast, on every
// surface of the window they lie on: the window, a step's card, a card tile or a drive
// card on it, the folder tree's box. The program's palette, not a widget's: a style
// sheet's colour or background would stand in a widget's own.
//
// Thread: main thread.
namespace IngestTones {

enum class Tone {
    secondary, // notes under a name: counts, paths, hints
    orange,    // what needs the photographer: a question, a warning
    green,     // done and safe
    red,       // failed
};

QColor color(Tone tone);
// The style sheet rule of color(): "color: #rrggbb".
QString style(Tone tone);
// Gives `text` (a label without a style sheet) color() as its text colour.
void tint(QWidget *text, Tone tone);

} // namespace IngestTones
