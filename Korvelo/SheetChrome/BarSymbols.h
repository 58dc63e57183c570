#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSizeF>
#include <QString>

// The bar symbols of the sheet chrome, named as the rest of the program names them
// ("folder.fill", "key.slash"), found in the desktop's icon theme and re-coloured with one
// colour, since the bars are dark whatever the theme's colours are.
//
// Thread: the main thread, or a launch's warm-up while the icon theme is its alone
// (LaunchWarmUp).
namespace BarSymbols {

// The theme's icon for `symbol`; null when the theme has none.
QIcon icon(const QString &symbol);
// The symbol in `colour` alone, fitted into `size` for a device of `ratio`: the program's
// own drawing of it where it has one, else the theme's (when it can draw it); null when
// neither has it.
QPixmap tinted(const QString &symbol, QSizeF size, const QColor &colour, qreal ratio);
// An icon of the symbol in `colour`, for a button; null when the theme has none.
QIcon tintedIcon(const QString &symbol, QSizeF size, const QColor &colour, qreal ratio);

} // namespace BarSymbols
