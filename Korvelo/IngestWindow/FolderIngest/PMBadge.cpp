/*
 * Sets up the label's font, margins and fixed size policy once, then replaces QLabel's painting
 * with its own: a rounded rectangle over the whole widget and the text centred inside the margins.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMBadge.h"

#include "Korvelo/Common/Appearance/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

PMBadge::PMBadge(const QString &text, const QColor &color, QWidget *parent)
    : QLabel(text, parent)
    , m_color(color)
{
    setTextFormat(Qt::PlainText);
    setAccessibleName(text);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.8);
    caption.setBold(true);
    setFont(caption);
    setContentsMargins(6, 2, 6, 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor PMBadge::textColor() const
{
    // Only the exact system grey counts as grey. The palette is asked at each paint, so the text
    // follows a change of theme.
    return m_color == SystemColors::grey() ? palette().color(QPalette::PlaceholderText) : m_color;
}

void PMBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.16);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(capsule, fill);
    painter.setPen(textColor());
    painter.drawText(contentsRect(), Qt::AlignCenter, text());
}
