#pragma once

#include <QColor>

// The few signal colours the sheet draws marks in (uploaded dot, Content Credentials seal,
// live-request mark, the badge line): fixed sRGB values, the same on every desktop theme, so that a mark
// means the same thing everywhere.
namespace SystemColors {

inline QColor green() { return QColor(52, 199, 89); }
inline QColor red() { return QColor(255, 59, 48); }
inline QColor orange() { return QColor(255, 149, 0); }
inline QColor grey() { return QColor(142, 142, 147); }
inline QColor blue() { return QColor(0, 122, 255); }
inline QColor yellow() { return QColor(255, 204, 0); }
inline QColor teal() { return QColor(48, 176, 199); }
// Label text of lesser weight over the loupe's dark bars: secondary and tertiary.
inline QColor secondaryLabel() { return QColor(235, 235, 245, 153); }
inline QColor tertiaryLabel() { return QColor(235, 235, 245, 76); }

} // namespace SystemColors
