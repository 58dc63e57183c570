#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The texts and buttons of the program's forms, made alike: wrapping labels named for
// screen readers, smaller captions, the secondary and orange (warning) tones, and buttons
// that don't take Return from the form's default button.
//
// Thread: main thread only.
namespace FormLabels {

QLabel *label(const QString &accessibleName, QWidget *parent);
QLabel *caption(const QString &accessibleName, QWidget *parent);
QLabel *secondary(QLabel *text);
// The secondary tone as the label's palette has it now, frozen there: unlike secondary(),
// it does not follow a later change of theme.
QLabel *frozenSecondary(QLabel *text);
QLabel *orange(QLabel *text);
QPushButton *button(const QString &title, QWidget *parent);
// The widget, named for screen readers.
template<typename Widget>
Widget *named(Widget *widget, const QString &name)
{
    widget->setAccessibleName(name);
    return widget;
}
// "1 photo", "3 photos".
QString photoCount(qsizetype count);

} // namespace FormLabels
