#pragma once

#include <QColor>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The colours in which the colour classes 1 to 8 are drawn everywhere in the application
// (cell pills, stack dots, class menus). The class names live in the core's ColorClasses;
// the colours are the application's, kept in the setting "colorClassColors" as
// upper-case RRGGBB texts.
//
// Thread: main thread only.
namespace ColorClassSwatches {

// Posted with no sender after the swatches change, so views drawing classes redraw.
inline const QString changed = QStringLiteral("KorveloThumbnailLabelsChanged");

// The colour of each class without a stored one: Red, Yellow, Green, Blue, Purple, Cyan,
// Brown, Grey.
inline constexpr std::array<int, 8> defaultHex = {0xFF483E, 0xFBF06A, 0x00F169, 0x2E68F7,
                                                  0xFA68FB, 0x00FCFF, 0x955401, 0x3B3B3B};

// A colour offered for a class: its name in the menus and its 0xRRGGBB value.
struct Choice
{
    QString name;
    int rgb;
};
// The eight choices of the settings' colour menus, in menu order: the values of
// defaultHex, named Red, Yellow, Green, Blue, Purple, Cyan, Brown, Grey.
const QList<Choice> &choices();
// The choice whose value is the colour's six-digit text read as a number; none when no
// choice has it.
std::optional<int> choiceOf(const QColor &color);

// The eight swatches, index 0 for class 1: loaded on first use, then kept until
// setSwatches().
const QList<QColor> &swatches();
// The swatch of class 1 ... 8; none for any other class.
std::optional<QColor> swatch(int colorClass);
// Always eight colours read afresh from the settings: a stored entry that is a base-16
// number (an optional sign, hexadecimal digits, nothing else) gives that class's colour,
// anything else its default.
QList<QColor> loadSwatches();
// Stores the colours' texts (none removes the setting), reloads the swatches and posts
// `changed`.
void setSwatches(const std::optional<QList<QColor>> &colors);
// The colour's six-digit upper-case sRGB text, such as "FF483E".
QString hex(const QColor &color);
// A picture of `size` points filled with a rounded rectangle (corner radius 3 points) of
// the colour number 0xRRGGBB, at `ratio` pixels a point, in its own colours.
QImage swatchImage(int rgb, QSize size, qreal ratio = 1);
// The five label names Lightroom Classic writes, in lower case: the settings page
// compares the user's class names with them when names are written as XMP labels.
const QSet<QString> &lightroomNames();

} // namespace ColorClassSwatches
