#pragma once

#include <QColor>

// The colours that speak for the other photos of a stack.
namespace StackMark {

// The first star of an unrated stack top whose stack holds a rated photo.
inline QColor grey() { return QColor::fromRgbF(0.36f, 0.36f, 0.36f); }

} // namespace StackMark
