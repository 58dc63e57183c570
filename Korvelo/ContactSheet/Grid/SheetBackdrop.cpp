/*
 * Paints the sheet's background in two layers: a vertical gradient built from the sheet colour,
 * then a shadow band 12 high that fades out downwards from the top edge. The colour is asked for
 * on each draw, so a repaint is enough to show a changed setting.
 */
#include "Korvelo/ContactSheet/Grid/SheetBackdrop.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"

#include <QLinearGradient>
#include <QPainter>

QColor SheetBackdrop::sheetColor()
{
    const QColor sheet = SheetLook::color(QStringLiteral("sheet"));
    return SheetLook::isStandardShade(QStringLiteral("sheet")) ? Finish::toward(sheet, 0x131416) : sheet;
}

void SheetBackdrop::draw(QPainter &painter, const QRectF &bounds) const
{
    const QColor sheet = sheetColor();
    QLinearGradient body(bounds.topLeft(), bounds.bottomLeft());
    body.setColorAt(0, Finish::shade(sheet, 0.1));
    body.setColorAt(1, Finish::shade(sheet, -0.22));
    painter.fillRect(bounds, body);

    const QRectF band(bounds.left(), bounds.top(), bounds.width(), 12);
    QLinearGradient shadow(band.topLeft(), band.bottomLeft());
    // With the finish off both ends of the band have no alpha, so it leaves the gradient as it is.
    shadow.setColorAt(0, QColor::fromRgbF(0, 0, 0, Finish::on() ? 0.175f : 0.0f));
    shadow.setColorAt(1, Qt::transparent);
    painter.fillRect(band, shadow);
}
