#include "Korvelo/FolderOrganiser/Sheet/PulsingArrows.h"

#include "Korvelo/Common/Appearance/Symbols.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr qreal dim = 0.3;
constexpr int chevronGap = 6;

// The chevron fills about a third of its square symbol's width; the next one starts half a
// square further on, so the drawn chevrons stand the gap apart.
qreal advance(int pointSize)
{
    return pointSize * 0.4 + chevronGap;
}

} // namespace

PulsingArrows::PulsingArrows(const QColor &colour, int pointSize, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_pointSize(pointSize)
{
    setAccessibleName(QStringLiteral("Arrows"));
    // Out and back is one loop: an ease-in-out each way, 0.9 seconds each.
    m_pulse = new QVariantAnimation(this);
    m_pulse->setDuration(1800);
    m_pulse->setKeyValueAt(0, 0.0);
    m_pulse->setKeyValueAt(0.5, 1.0);
    m_pulse->setKeyValueAt(1, 0.0);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &phase) {
        update();
        emit pulsed(phase.toReal());
    });
    m_pulse->start();
}

qreal PulsingArrows::opacity(int chevron, qreal phase)
{
    if (chevron == 0)
        return 1.0 - (1.0 - dim) * phase;
    if (chevron == 2)
        return dim + (1.0 - dim) * phase;
    return dim;
}

QSize PulsingArrows::sizeHint() const
{
    return QSizeF(2 * advance(m_pointSize) + m_pointSize, m_pointSize).toSize();
}

void PulsingArrows::paintEvent(QPaintEvent *)
{
    const qreal phase = m_pulse->currentValue().toReal();
    const QSizeF size(m_pointSize, m_pointSize);
    const QPixmap chevron = Symbols::pixmap(Symbols::Symbol::ChevronRight, size, m_colour, devicePixelRatioF());
    QPainter painter(this);
    const qreal top = (height() - size.height()) / 2;
    for (int each = 0; each < 3; ++each) {
        painter.setOpacity(opacity(each, phase));
        painter.drawPixmap(QPointF(each * advance(m_pointSize), top), chevron);
    }
}
