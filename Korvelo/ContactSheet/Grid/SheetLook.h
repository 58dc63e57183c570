#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The colours and spacing of the contact sheet that the user can change in the settings:
// five shades ("card", "selected", "label", "text", "sheet"), the cell frame and the gap
// between cells. Every value is read afresh from the settings except the built colours,
// which are cached.
//
// Thread: main thread only (the colours are cached without a lock).
namespace SheetLook {

// Posted with no sender when a shade is set or the look is reset, by the look settings
// for the frame and gap, and by Finish::set().
inline const QString changed = QStringLiteral("KorveloSheetLookChanged");

// One adjustable colour; its settings key is "sheetLook." + key.
struct Shade
{
    QString key;
    QString title;  // the label of its colour well in the settings
    int standard;   // 0xRRGGBB
};

// The five shades, in the order of the colour wells and of reset().
const QList<Shade> &shades();

// The integer stored under "sheetLook." + key, unchanged (high bits included); else the
// shade's standard; else 0x808080 for a key that names no shade.
qint64 hex(const QString &key);
// The colour of hex(key)'s low 24 bits, opaque sRGB, cached per key.
QColor color(const QString &key);
// Whether hex(key) equals the shade's standard; a key that names no shade compares with
// -1.
bool isStandardShade(const QString &key);
// The cell frame width in points: "sheetLook.frame", 8 when absent or not a number, kept
// to 2 ... 24.
double frame();
// The gap between cells and round the grid in points: "sheetLook.gap", 6 when absent or
// not a number, kept to 0 ... 24.
double gap();
// Stores value's low 24 bits under the shade's key, forgets its cached colour and posts
// `changed`.
void set(const QString &key, qint64 value);
// Whether the frame, the gap and all five shades read as their standards.
bool isStandard();
// Removes the seven look settings (the clipping levels stay), empties the colour cache
// and posts `changed` once.
void reset();
// `colour` packed as 0xRRGGBB in sRGB, each channel rounded half away from zero; a colour
// with no sRGB form packs as mid grey 0x808080.
int hexFrom(const QColor &colour);

} // namespace SheetLook
