/*
 * Paints a rounded card with a symbol, a pulsing glow and two texts. Each animation step stores
 * its value in m_pulse and asks for a repaint, and paintEvent multiplies the glow's opacity by it.
 * Showing the widget starts the animation, its finished signal turns it round, and hiding stops
 * it. Height and text placement both come from CardText, fed with the same glow size.
 */
#include "Korvelo/ProjectPanel/CardReminder.h"

#include "Korvelo/ProjectPanel/CardText.h"
#include "Korvelo/ProjectPanel/PanelColors.h"
#include "Korvelo/ProjectPanel/SoftShadow.h"
#include "Korvelo/SheetChrome/BarSymbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>


namespace {

constexpr QSizeF glowSize(44, 52);
constexpr qreal glowRadius = 9;
constexpr qreal glowBlur = 6;
constexpr qreal glowOpacity = 0.35;
constexpr qreal cardSymbolSize = 30;

} // namespace

CardReminder::CardReminder(const QString &projectName, QWidget *parent)
    : QWidget(parent)
    , m_projectName(projectName)
    , m_breath(new QVariantAnimation(this))
{
    setAccessibleName(title());
    setAccessibleDescription(caption());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The caption may wrap to a second line in a narrow panel, so layouts must ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_breath->setStartValue(0.0);
    m_breath->setEndValue(1.0);
    m_breath->setDuration(breathMilliseconds);
    m_breath->setEasingCurve(QEasingCurve::InOutSine);
    connect(m_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pulse = value.toReal();
        update();
    });
    // Breathes in, then out, for as long as it is shown.
    connect(m_breath, &QVariantAnimation::finished, this, [this] {
        // A finished run is started again the other way: 1200 ms from 0 to 1, then 1200 ms back,
        // so one full breath takes 2400 ms.
        m_breath->setDirection(m_breath->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                    : QAbstractAnimation::Forward);
        m_breath->start();
    });
}

QString CardReminder::caption() const
{
    return QStringLiteral("It opens ") + m_projectName + QStringLiteral("'s Ingest, ready to copy");
}

bool CardReminder::isBreathing() const
{
    return m_breath->state() == QAbstractAnimation::Running;
}

void CardReminder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isBreathing())
        m_breath->start();
}

void CardReminder::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stopping midway keeps the direction, so the next show starts a full run whichever way the
    // glow was going.
    m_breath->stop();
}

int CardReminder::heightForWidth(int width) const
{
    // The glow's size must be the one paintEvent uses, or the caption would wrap at another width
    // than the height allows for.
    return CardText::cardHeight(width, glowSize, caption());
}

QSize CardReminder::sizeHint() const
{
    return QSize(CardText::leastWidth, heightForWidth(CardText::leastWidth));
}

QSize CardReminder::minimumSizeHint() const
{
    return QSize(CardText::leastWidth, CardText::leastHeight);
}

void CardReminder::paintShadow(QPainter &painter, const QRectF &rect)
{
    SoftShadow::paint(painter, rect, cornerRadius, 9, 0.25, 6);
}

void CardReminder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    const QRectF card = rect();
    QPainterPath shape;
    // Half a unit in on each side keeps the 1-wide outline, which is centred on its path, inside
    // the widget.
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, PanelColors::withOpacity(accent, 0.24));
    fill.setColorAt(1, PanelColors::withOpacity(accent, 0.08));
    painter.fillPath(shape, fill);
    painter.setPen(QPen(PanelColors::withOpacity(accent, 0.45), 1));
    painter.drawPath(shape);

    // Centred vertically: in a card 80 high the glow's top is at 40 - 26 = 14, equal to the left
    // inset.
    const QRectF glow(QPointF(card.left() + CardText::inset, card.center().y() - glowSize.height() / 2), glowSize);
    SoftShadow::paint(painter, glow, glowRadius, glowBlur, glowOpacity * m_pulse, 0, accent);
    const qreal ratio = devicePixelRatioF();
    const QPixmap symbol = BarSymbols::tinted(QStringLiteral("sdcard.fill"), QSizeF(cardSymbolSize, cardSymbolSize),
                                              PanelColors::grey(0.85), ratio);
    // Drawn from the pixmap's full pixel area into a 30-unit square, so its size in the card
    // doesn't depend on the device ratio.
    if (!symbol.isNull())
        painter.drawPixmap(QRectF(glow.center() - QPointF(cardSymbolSize, cardSymbolSize) / 2,
                                  QSizeF(cardSymbolSize, cardSymbolSize)),
                           symbol, QRectF(symbol.rect()));
    CardText::paint(painter, CardText::textRect(card, glowSize.width()), title(), caption());
}
