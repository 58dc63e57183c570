#include "Korvelo/PreviewWindow/PreviewColors.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"

namespace PreviewColors {

QColor card()
{
    const QString key = QStringLiteral("card");
    const QColor colour = SheetLook::color(key);
    return SheetLook::isStandardShade(key) ? Finish::toward(colour, 0x25272B) : colour;
}

} // namespace PreviewColors
