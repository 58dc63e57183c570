/*
 * Draws a progress ring with a text in its middle. A new fraction starts an animation from the
 * value on screen; each step stores the shown value and asks for a repaint, and painting reads
 * that value, not the target. The text skips the animation and shows at the next paint.
 */
#include "Korvelo/SpaceSaver/SpaceSaverRing.h"

#include "Korvelo/SpaceSaver/SSStyle.h"

#include <QPainter>

namespace {

constexpr int side = 150;
constexpr int lineWidth = 10;

} // namespace

SpaceSaverRing::SpaceSaverRing(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("Progress"));
    m_animation.setDuration(250);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        update();
    });
}

void SpaceSaverRing::setFraction(double fraction)
{
    if (fraction == m_target)
        return;
    m_target = fraction;
    m_animation.stop();
    // Starting from the value on screen keeps the ring from jumping when a new fraction arrives
    // mid-animation.
    m_animation.setStartValue(m_shown);
    m_animation.setEndValue(fraction);
    m_animation.start();
}

void SpaceSaverRing::setSaved(const QString &text)
{
    m_saved = text;
    setAccessibleDescription(text + QStringLiteral(" saved"));
    update();
}

void SpaceSaverRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the circle is inset by half the line width, 5 px on each
    // side, or the stroke would be cut off at the edges.
    const QRectF circle = QRectF(rect()).adjusted(lineWidth / 2.0, lineWidth / 2.0, -lineWidth / 2.0, -lineWidth / 2.0);
    painter.setPen(QPen(SSStyle::line(), lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    if (m_shown > 0) {
        // The negative span below runs clockwise: 0.25 gives -1440, a quarter turn from the top.
        painter.setPen(QPen(SSStyle::light(), lineWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt's angles are sixteenths of a degree, counter-clockwise from three o'clock.
        painter.drawArc(circle, 90 * 16, -int(m_shown * 360 * 16));
    }
    QFont big = font();
    big.setPointSizeF(22);
    big.setWeight(QFont::DemiBold);
    painter.setFont(big);
    painter.setPen(Qt::white);
    const QRectF upper(0, 0, width(), height() / 2.0 + 10);
    painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, m_saved);
    QFont small = font();
    small.setPointSizeF(9);
    painter.setFont(small);
    painter.setPen(Qt::gray);
    painter.drawText(QRectF(0, height() / 2.0 + 12, width(), 20), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("saved"));
}
