#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// The pieces the organiser's explanatory pictures are made of: things drawn in one colour
// with the program's own symbols (a card, a drive, the computer, a person, a day, a
// camera, a folder), captions, and a box of a thing over its label.
namespace PictureParts {

enum class Thing { card, drive, internalDrive, computer, person, day, camera, folder, down };

// The thing `size` points high in `colour`, named for assistive technology by its symbol
// ("sdcard.fill", "internaldrive.fill", ...).
QLabel *symbol(Thing thing, int size, const QColor &colour, QWidget *parent);
QColor secondaryColour(const QWidget *widget);
// Plain text at a point size, in a colour; the secondary tone when none is given.
QLabel *caption(const QString &text, int pointSize, QWidget *parent, const QColor &colour = {});
// A thing in `colour` over its label in the secondary colour, `width` wide.
QWidget *box(Thing thing, const QString &label, const QColor &colour, QWidget *parent, int width = 135);

} // namespace PictureParts
