#pragma once

#include <QString>

// Lengths and cuts in user-perceived characters (grapheme clusters): "é" written as "e"
// plus a combining accent, a flag, or a family emoji each count as one, and a cut never
// splits one.
namespace Graphemes {

qsizetype count(const QString &text);

// The first `count` characters of `text` (all of it when it has no more).
QString left(const QString &text, qsizetype count);

} // namespace Graphemes
