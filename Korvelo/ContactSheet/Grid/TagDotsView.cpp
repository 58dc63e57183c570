/*
 * Draws a row of overlapping dots for a list of colour numbers. The fixed size policy holds the
 * widget to its size hint, which depends on that list, so setColours() has to announce new
 * geometry as well as ask for a repaint.
 */
#include "Korvelo/ContactSheet/Grid/TagDotsView.h"

#include "Korvelo/ContactSheet/Grid/FinderTags.h"

#include <QPainter>

TagDotsView::TagDotsView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TagDotsView::setColours(const QList<int> &colours)
{
    m_colours = colours;
    updateGeometry();
    update();
}

QSize TagDotsView::sizeHint() const
{
    const qsizetype drawn = std::min<qsizetype>(m_colours.size(), mostDrawn);
    // None is a case of its own, as the formula would give 9 - 5 = 4 for it.
    return {drawn == 0 ? 0 : diameter + step * int(drawn - 1), diameter};
}

void TagDotsView::paintEvent(QPaintEvent *)
{
    // Five colours start at position 2 and keep the last three; with two, the maximum holds the
    // start at 0.
    const QList<int> drawn = m_colours.mid(std::max<qsizetype>(0, m_colours.size() - mostDrawn));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(0.18f, 0.18f, 0.18f), 1));
    const qreal top = (height() - diameter) / 2.0;
    for (qsizetype k = 0; k < drawn.size(); ++k) {
        painter.setBrush(FinderTags::color(drawn[k]));
        // The half-unit inset keeps the outline, 1 wide and centred on the ellipse's edge, inside
        // the dot's square.
        painter.drawEllipse(QRectF(step * k, top, diameter, diameter).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}
