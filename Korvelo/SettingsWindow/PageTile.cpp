#include "Korvelo/SettingsWindow/PageTile.h"

#include "Korvelo/SheetChrome/BarSymbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

PageTile::PageTile(SettingsPage page, int side, qreal radius, qreal symbolSize, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_radius(radius)
    , m_symbolSize(symbolSize)
{
    setFixedSize(side, side);
    setAccessibleName(SettingsPages::title(page));
}

void PageTile::setPage(SettingsPage page)
{
    m_page = page;
    setAccessibleName(SettingsPages::title(page));
    update();
}

void PageTile::paint(QPainter &painter, const QRectF &box, SettingsPage page, qreal radius, qreal symbolSize)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = SettingsPages::tileColour(page);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, colour.lighter(118));
    gradient.setColorAt(1, colour);
    QPainterPath tile;
    tile.addRoundedRect(box, radius, radius);
    painter.fillPath(tile, gradient);

    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QSizeF symbolBox(symbolSize * 1.25, symbolSize * 1.25);
    const QPixmap symbol = BarSymbols::tinted(SettingsPages::symbol(page), symbolBox, Qt::white, ratio);
    if (!symbol.isNull()) {
        const QSizeF shown = QSizeF(symbol.size()) / symbol.devicePixelRatio();
        painter.drawPixmap(QRectF(box.center() - QPointF(shown.width(), shown.height()) / 2, shown), symbol,
                           QRectF(QPointF(), QSizeF(symbol.size())));
    } else {
        QFont font = painter.font();
        font.setPointSizeF(symbolSize);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, SettingsPages::title(page).left(1));
    }
    painter.restore();
}

void PageTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_page, m_radius, m_symbolSize);
}
