#include "Korvelo/FolderOrganiser/Sheet/PulsingArrows.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr qreal dim = 0.3;
const QString chevron = QStringLiteral("\u203A");

QFont chevronFont(const QFont &base, int pointSize)
{
    QFont font = base;
    font.setPointSize(pointSize);
    font.setBold(true);
    return font;
}

} // namespace

PulsingArrows::PulsingArrows(const QColor &colour, int pointSize, int glide, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_pointSize(pointSize)
    , m_glide(glide)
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
    connect(m_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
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
    const QFontMetrics metrics(chevronFont(font(), m_pointSize));
    return {3 * metrics.horizontalAdvance(chevron) + 2 * 6 + m_glide, metrics.height()};
}

void PulsingArrows::paintEvent(QPaintEvent *)
{
    const qreal phase = m_pulse->currentValue().toReal();
    QPainter painter(this);
    painter.setFont(chevronFont(font(), m_pointSize));
    const int advance = painter.fontMetrics().horizontalAdvance(chevron) + 6;
    const int shift = qRound(m_glide * phase);
    for (int each = 0; each < 3; ++each) {
        QColor colour = m_colour;
        colour.setAlphaF(float(opacity(each, phase)));
        painter.setPen(colour);
        painter.drawText(QRect(shift + each * advance, 0, advance, height()), Qt::AlignCenter, chevron);
    }
}
