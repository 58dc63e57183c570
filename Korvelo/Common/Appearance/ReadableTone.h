#pragma once

#include <QColor>
#include <QList>

// Text colours kept readable over what they are drawn on: the contrast ratio of two colours
// as the accessibility guidelines measure it, and a wanted colour moved towards black or
// white until it reaches a ratio over every background it may lie on.
//
// Thread: any.
namespace ReadableTone {

// The least ratio of body text (level AA).
inline constexpr double bodyText = 4.5;

// From 1 (the same) to 21 (black on white); alpha is ignored.
double contrast(const QColor &one, const QColor &other);
// `top` painted over the opaque `below` at its own alpha.
QColor over(const QColor &top, const QColor &below);
// `wanted` (drawn over the first background) as near to itself as keeps `ratio` over each
// of `backgrounds`: moved towards white over dark ones, towards black over light ones.
QColor readable(const QColor &wanted, const QList<QColor> &backgrounds, double ratio = bodyText);

} // namespace ReadableTone
