#pragma once

#include <QColor>
#include <QString>

// The colours and spacing of the contact sheet that the user can change in the settings:
// five named colours ("card", "selected", "label", "text", "sheet"), the cell frame and the
// gap between cells.
//
// Thread: main thread only (the colours are cached without a lock).
namespace SheetLook {

// Posted with no sender by the sheet-look settings and by Finish::set().
inline const QString changed = QStringLiteral("KorveloSheetLookChanged");

// The named entry as an opaque sRGB colour: the integer 0xRRGGBB stored under
// "sheetLook." + name, or the entry's standard value when that is absent or not an
// integer. An unknown name gives black.
QColor color(const QString &name);
// Whether the named entry's current value is its standard value.
bool isStandardShade(const QString &name);
// The cell frame width in points: "sheetLook.frame", 8 when unset, kept to 2 ... 24.
double frame();
// The gap between cells in points: "sheetLook.gap", 6 when unset, kept to 0 ... 24.
double gap();

} // namespace SheetLook
