#pragma once

#include <QColor>

// The few signal colours the sheet draws marks in (uploaded dot, Content Credentials seal,
// live-request mark): fixed sRGB values, the same on every desktop theme, so that a mark
// means the same thing everywhere.
namespace SystemColors {

inline QColor green() { return QColor(52, 199, 89); }
inline QColor red() { return QColor(255, 59, 48); }
inline QColor orange() { return QColor(255, 149, 0); }
inline QColor grey() { return QColor(142, 142, 147); }
inline QColor blue() { return QColor(0, 122, 255); }

} // namespace SystemColors
