#pragma once

#include <QString>

// The two pixel values (0 ... 255) of the loupe's clipping warning: at or above the
// highlight level a pixel is marked red, at or below the shadow level blue. Not cached:
// every read goes to the settings.
//
// Thread: main thread only.
namespace ClippingLevels {

// Posted with no sender by the clipping settings when either level changes.
inline const QString changed = QStringLiteral("KorveloClippingLevelsChanged");

inline const QString highlightKey = QStringLiteral("clipHighlightLevel");
inline const QString shadowKey = QStringLiteral("clipShadowLevel");
constexpr int standardHighlight = 252;
constexpr int standardShadow = 3;

// The integer under "clipHighlightLevel", 252 when absent or not a whole number, kept to
// 128 ... 255.
int highlight();
// The integer under "clipShadowLevel", 3 when absent or not a whole number, kept to
// 0 ... 127.
int shadow();

} // namespace ClippingLevels
