#pragma once

#include <QFont>

// The text sizes and weights of the folder ingest window, relative to the font a widget
// has, so they follow the desktop's font size.
namespace PMFonts {

inline QFont scaled(QFont font, qreal factor)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

// Notes under a name: sizes, paths, states.
inline QFont caption(const QFont &font) { return scaled(font, 0.85); }
// The smallest notes: free space.
inline QFont smallCaption(const QFont &font) { return scaled(font, 0.75); }

inline QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace PMFonts
