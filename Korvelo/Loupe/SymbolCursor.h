#pragma once

#include "Korvelo/Common/Appearance/Symbols.h"

#include <QCursor>

// Pointer shapes drawn from the program's symbols: the symbol at 18 points in white over
// a soft black shadow, 2 points of room on every side, the hot spot at 0.42 of the width
// and height (about the middle of a magnifier's lens).
//
// Thread: main thread only (cursors are made once for each symbol and ratio).
namespace SymbolCursor {

const QCursor &cursor(Symbols::Symbol symbol, qreal ratio);

} // namespace SymbolCursor
