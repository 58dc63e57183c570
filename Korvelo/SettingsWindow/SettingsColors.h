#pragma once

#include <QColor>

// The tones the settings window's hand-painted pieces (the sidebar, the search results)
// are drawn in.
namespace SettingsColors {

// `colour` at the opacity `alpha`, whatever its own.
inline QColor faded(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace SettingsColors
