#pragma once

#include <QColor>

// The colours the project panel and its glass pieces are drawn in, written as the panel's
// design gives them: greys by their white level and colours by sRGB fractions.
namespace PanelColors {

inline QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

inline QColor grey(qreal level, qreal opacity = 1)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(opacity));
}

inline QColor rgb(qreal red, qreal green, qreal blue, qreal opacity = 1)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity));
}

inline QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace PanelColors
