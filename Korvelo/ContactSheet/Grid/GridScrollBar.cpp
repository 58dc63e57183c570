#include "Korvelo/ContactSheet/Grid/GridScrollBar.h"

#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>

GridScrollBar::GridScrollBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
}

void GridScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    m_paintedHandle = handleRect();
    m_paintedValue = value();
}

void GridScrollBar::sliderChange(SliderChange change)
{
    // A style may draw the ends of the track, or a fading bar, by the value itself; those
    // cases, and any change but the value, repaint everything.
    const bool handleOnly = change == SliderValueChange && !m_paintedHandle.isEmpty() && !atEnd(m_paintedValue)
                            && !atEnd(value()) && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
    if (!handleOnly) {
        QScrollBar::sliderChange(change);
        return;
    }
    // Two rectangles, not the one spanning both: a jump would otherwise repaint the track
    // between them.
    update(QRegion(m_paintedHandle) + handleRect());
}

QRect GridScrollBar::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Styles draw the handle's outline and shadow a little outside its rectangle.
    const int margin = 4;
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this)
        .adjusted(-margin, -margin, margin, margin);
}
