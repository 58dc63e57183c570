/*
 * Supplies the three bar greys, each a fixed base level that Finish::toward() combines with its
 * own tint.
 */
#include "Korvelo/SheetChrome/ChromeColors.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"

namespace ChromeColors {

QColor toolbar()
{
    return Finish::toward(QColor(96, 96, 96), 0x26282C);
}

QColor tabBar()
{
    return Finish::toward(QColor(59, 59, 59), 0x1B1C1F);
}

QColor unselectedTab()
{
    return Finish::toward(QColor(76, 76, 76), 0x1A1B1E);
}

} // namespace ChromeColors
