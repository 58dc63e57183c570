/*
 * Paints a title on a rounded bar. The size hints and the painting share one font and the same
 * insets, so at its hinted width the title fits whole, and in a narrower column it is shortened
 * with an ellipsis.
 */
#include "Korvelo/MetadataWindows/SectionBar.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int insetX = 10;
constexpr int insetY = 4;
constexpr qreal cornerRadius = 6;
constexpr int titlePoints = 12;

} // namespace

SectionBar::SectionBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

const QColor &SectionBar::barColour()
{
    static const QColor colour(61, 123, 217);
    return colour;
}

QFont SectionBar::titleFont() const
{
    QFont font = this->font();
    // Set in pixels, so the bar's height doesn't follow the point size of the widget's font.
    font.setPixelSize(titlePoints);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize SectionBar::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // A title 100 wide and 15 high asks for 120 by 23.
    return {metrics.horizontalAdvance(m_title) + 2 * insetX, metrics.height() + 2 * insetY};
}

QSize SectionBar::minimumSizeHint() const
{
    // Only the insets are demanded in width, so a long title can't keep its column from shrinking.
    return {2 * insetX, sizeHint().height()};
}

void SectionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(bar, barColour());
    painter.setFont(titleFont());
    painter.setPen(Qt::white);
    const QRect text = rect().adjusted(insetX, insetY, -insetX, -insetY);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_title, Qt::ElideRight, text.width()));
}
