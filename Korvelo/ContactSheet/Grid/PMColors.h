#pragma once

#include <QColor>

// Fixed colours of a cell's foot, shared by the sheet's cells and the preview strip.
namespace PMColors {

// The pill of a photo without a colour class.
inline QColor emptyPill() { return QColor(160, 160, 160); }
// Stars and rating dots.
inline QColor star() { return QColor(30, 30, 30); }

} // namespace PMColors
