#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QObject;
class QWidget;

// The switch between the flat finish and the new look (gentle gradients, edge lines, cell
// shadows, standard sheet greys deepened), and the colour arithmetic every view paints
// with. With the new look off every colour function gives its input back, so one drawing
// path serves both finishes.
//
// Thread: main thread only.
namespace Finish {

// Posted with no sender by set().
inline const QString changed = QStringLiteral("Korvelo.newLookChanged");

// "newLook": on when the setting is absent, else its Boolean value.
bool on();
// Stores the switch, forgets every mixed colour, then posts `changed` and
// SheetLook::changed, even when the value stays the same.
void set(bool on);

// With the new look on: `colour` moved halfway toward the opaque sRGB colour 0xRRGGBB,
// mixed in linear light, opaque whatever the source's alpha. Off: `colour` itself.
QColor toward(const QColor &colour, int hex);
// With the new look on: `colour` in sRGB, blended toward white by amount / 2 (toward black
// for a negative amount). Off: `colour` in sRGB, unblended.
QColor shade(const QColor &colour, double amount);

// Puts a fresh BarBackdrop behind every other child of `bar`, replacing any earlier one,
// sized with the bar. `base` is asked at every paint, so the bar follows colour changes.
void paintBar(QWidget *bar, std::function<QColor()> base, double sheen = 0.12, bool bottomLine = true);
// Runs `body` on the main thread after every switch, for as long as `object` lives.
void follow(QObject *object, std::function<void()> body);

} // namespace Finish
