#pragma once

#include <QString>

#include <functional>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

// The rows the look and clipping settings sections share: a slider with its value beside
// it, and a button followed by a caption that wraps.
namespace SettingsRows {

struct SliderRow
{
    QWidget *row;
    QSlider *slider;
    QLabel *value;
};

// A 260-point slider over low ... high in steps of 1, ticked, named `name` for assistive
// technology, followed by a right-aligned value label of fixed-width digits,
// `valueWidth` points wide.
SliderRow sliderRow(const QString &name, int low, int high, int valueWidth);
// That row added to `form` under the label `name`.
SliderRow addSliderRow(QFormLayout *form, const QString &name, int low, int high, int valueWidth);

// A row centred vertically: `button`, then `caption` in the caption font and the
// secondary text colour, wrapping within 260 points.
QWidget *buttonRow(QPushButton *button, const QString &caption);

} // namespace SettingsRows
