/*
 * Paints a symbol badge in one call, from the bottom up: shadow, gradient fill, outline, then the
 * tinted symbol in the middle. Nothing is kept between calls, and the painter's state is restored
 * after the badge itself is drawn.
 */
#include "Korvelo/ProjectPanel/GlassIcon.h"

#include "Korvelo/ProjectPanel/PanelColors.h"
#include "Korvelo/ProjectPanel/SoftShadow.h"
#include "Korvelo/SheetChrome/BarSymbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal iconCornerRadius = 11;
constexpr qreal glyphSize = 19;
constexpr qreal outlineWidth = 0.6;

} // namespace

namespace GlassIcon {

void paint(QPainter &painter, QPointF at, const QString &symbol)
{
    const QRectF box(at, QSizeF(side, side));
    SoftShadow::paint(painter, box, iconCornerRadius, 4, 0.25, 3);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(box, iconCornerRadius, iconCornerRadius);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, PanelColors::white(0.22));
    fill.setColorAt(1, PanelColors::white(0.06));
    painter.fillPath(shape, fill);

    QLinearGradient edge(box.topLeft(), box.bottomLeft());
    edge.setColorAt(0, PanelColors::white(0.4));
    edge.setColorAt(1, PanelColors::white(0.05));
    painter.setPen(QPen(QBrush(edge), outlineWidth));
    const qreal inset = outlineWidth / 2;
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), iconCornerRadius - inset,
                            iconCornerRadius - inset);

    // The symbol is asked for at the device's pixel ratio so that it stays sharp; a painter
    // without a device counts as ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap glyph = BarSymbols::tinted(symbol, QSizeF(glyphSize, glyphSize), PanelColors::rgb(0.42, 0.71, 1.0), ratio);
    if (!glyph.isNull()) {
        // The pixmap's own size is in device pixels, so it is divided by the ratio: 38 pixels at
        // ratio 2 are drawn 19 points wide. A null symbol leaves the badge empty.
        const QSizeF glyphSize = QSizeF(glyph.size()) / glyph.devicePixelRatio();
        painter.drawPixmap(QRectF(box.center() - QPointF(glyphSize.width(), glyphSize.height()) / 2, glyphSize),
                           glyph, QRectF(glyph.rect()));
    }
    painter.restore();
}

} // namespace GlassIcon
