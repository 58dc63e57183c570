#include "Korvelo/ProjectPanel/ShortcutCard.h"

#include "Korvelo/ProjectPanel/CardText.h"
#include "Korvelo/ProjectPanel/GlassCard.h"
#include "Korvelo/ProjectPanel/GlassIcon.h"

#include <QPainter>

ShortcutCard::ShortcutCard(const QString &symbol, const QString &title, const QString &caption, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_caption(caption)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(caption);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ShortcutCard::heightForWidth(int width) const
{
    return CardText::cardHeight(width, QSizeF(GlassIcon::side, GlassIcon::side), m_caption);
}

QSize ShortcutCard::sizeHint() const
{
    return QSize(CardText::leastWidth, heightForWidth(CardText::leastWidth));
}

QSize ShortcutCard::minimumSizeHint() const
{
    return QSize(CardText::leastWidth, CardText::leastHeight);
}

void ShortcutCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF card = rect();
    GlassCard::paint(painter, card, cornerRadius, false, palette().color(QPalette::Highlight));
    GlassIcon::paint(painter, QPointF(card.left() + CardText::inset, card.center().y() - GlassIcon::side / 2), m_symbol);
    CardText::paint(painter, CardText::textRect(card, GlassIcon::side), text(), m_caption);
}
