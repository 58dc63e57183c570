#pragma once

#include <QColor>

// The colours the hand-drawn chrome shares: opaque greys given by their level, and the bar
// and tab greys moved toward their tints by the new look.
//
// Thread: main thread only.
namespace ChromeColors {

// An opaque grey of `level` (0 black, 1 white).
inline QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

// The toolbar's grey, also the selected tab's.
QColor toolbar();
// The grey of the tab bar behind its tabs, which the status bar shares.
QColor tabBar();
// An unselected tab's grey.
QColor unselectedTab();

} // namespace ChromeColors
