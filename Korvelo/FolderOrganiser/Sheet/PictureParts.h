#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// The pieces the organiser's explanatory pictures are made of: things drawn as the
// desktop's icons (a card, a drive, the computer, a person, a day, a camera, a folder),
// captions, and a box of a thing over its label.
namespace PictureParts {

enum class Thing { card, drive, computer, person, day, camera, folder, down };

QLabel *symbol(Thing thing, int size, QWidget *parent);
// Plain text at a point size, in a colour; the secondary tone when none is given.
QLabel *caption(const QString &text, int pointSize, QWidget *parent, const QColor &colour = {});
// A thing over its label, `width` wide.
QWidget *box(Thing thing, const QString &label, const QColor &colour, QWidget *parent, int width = 135);

} // namespace PictureParts
