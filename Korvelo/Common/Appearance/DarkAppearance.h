#pragma once

#include <QPalette>

class QApplication;

// The program is always dark, whatever the desktop's theme: photographers judge pictures
// against a neutral dark surround. Fusion is the one Qt style that draws every control
// from the palette, so the same dark palette reaches every window on every desktop.
namespace DarkAppearance {

// The dark palette of windows, fields, buttons, selections and tooltips.
QPalette palette();

// Fusion (with room for menu buttons' arrows, MenuButtonStyle) and palette() for the whole
// application, and an icon theme where the desktop
// names none; call once, before windows are made.
void apply(QApplication &application);

} // namespace DarkAppearance
