#include "Korvelo/ContactSheet/Grid/BarBackdrop.h"

#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Platform/Desktop/Notifications.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

BarBackdrop::BarBackdrop(QWidget *bar)
    : QWidget(bar)
    , m_base([] { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(bar->rect());
    bar->installEventFilter(this);
    Notifications::center().observe(
        Finish::changed, this, [this](const Notification &) { update(); }, Notifications::Delivery::MainThread);
}

void BarBackdrop::draw(QPainter &painter, const QRectF &bounds) const
{
    const QColor base = m_base();
    if (!Finish::on()) {
        painter.fillRect(bounds, base);
        return;
    }
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, Finish::shade(base, m_sheen));
    gradient.setColorAt(0.5, Finish::shade(base, 0.4 * m_sheen));
    gradient.setColorAt(1, Finish::shade(base, -0.11));
    painter.fillRect(bounds, gradient);
    painter.fillRect(QRectF(bounds.left(), bounds.top(), bounds.width(), 1), QColor::fromRgbF(1, 1, 1, 0.1f));
    if (m_bottomLine)
        painter.fillRect(QRectF(bounds.left(), bounds.bottom() - 1, bounds.width(), 1), QColor::fromRgbF(0, 0, 0, 0.25f));
}

bool BarBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void BarBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter, rect());
}
