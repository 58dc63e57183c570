/*
 * Keeps the window's palette in one place and applies it to widgets through QPalette. The helpers
 * start from the widget's present palette and replace just the roles they need, so its other
 * colours stay.
 */
#include "Korvelo/SpaceSaver/SSStyle.h"

#include <QLabel>
#include <QWidget>

namespace SSStyle {

QColor bg() { return QColor::fromRgbF(0.11f, 0.114f, 0.125f); }
QColor green() { return QColor::fromRgbF(0.114f, 0.62f, 0.459f); }
QColor light() { return QColor::fromRgbF(0.365f, 0.792f, 0.647f); }
QColor tint() { return QColor::fromRgbF(0.122f, 0.169f, 0.153f); }
QColor card() { return QColor::fromRgbF(0.149f, 0.153f, 0.169f); }
QColor line() { return QColor::fromRgbF(0.227f, 0.231f, 0.251f); }
QColor amber() { return QColor::fromRgbF(0.98f, 0.78f, 0.459f); }
QColor amberLine() { return QColor::fromRgbF(0.522f, 0.31f, 0.043f); }

void darken(QWidget *widget)
{
    // A child widget does not paint its own background unless this is on; without it bg() would
    // not show there.
    widget->setAutoFillBackground(true);
    QPalette dark = widget->palette();
    dark.setColor(QPalette::Window, bg());
    dark.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(dark);
}

QLabel *coloured(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel *symbol(Symbols::Symbol symbol, qreal points, const QColor &colour, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The parent may not be null: its pixel ratio is read for the pixmap.
    label->setPixmap(Symbols::pixmap(symbol, QSizeF(points, points), colour, parent->devicePixelRatioF()));
    label->setAccessibleName(name);
    return label;
}

} // namespace SSStyle
