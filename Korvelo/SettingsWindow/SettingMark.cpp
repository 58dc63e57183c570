/*
 * Links the anchor names of settings to their widgets and draws the highlight behind the one
 * found. The caller finds a widget with find() and passes it to showFor(), which places the mark,
 * keeps it in place through an event filter and starts the fade. The animation and the painting
 * share only m_strength: each step of the fade stores it and asks for a repaint.
 */
#include "Korvelo/SettingsWindow/SettingMark.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const char *const anchorProperty = "settingAnchor";
constexpr int reach = 4;
constexpr int fadeMs = 600;

} // namespace

void SettingMark::anchor(QWidget *widget, const QString &name)
{
    widget->setProperty(anchorProperty, name);
}

QString SettingMark::anchorOf(const QWidget *widget)
{
    return widget->property(anchorProperty).toString();
}

QWidget *SettingMark::find(QWidget *root, const QString &name)
{
    // A widget without an anchor reads as an empty name, so an empty `name` gives back an unmarked
    // root.
    if (anchorOf(root) == name)
        return root;
    // Children in creation order: the first mark on the page wins, top to bottom.
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if (anchorOf(child) == name)
            return child;
    }
    return nullptr;
}

SettingMark::SettingMark(QWidget *page)
    : QWidget(page)
{
    // The mark reaches beyond its target, and clicks there must still get to what lies around it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(tr("Found setting"));
    m_fade.setDuration(fadeMs);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_strength = value.toReal();
        update();
    });
    hide();
}

void SettingMark::showFor(QWidget *target)
{
    // The former target must stop moving the mark. The pointer is null if that widget has been
    // deleted.
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    target->installEventFilter(this);
    follow();
    show();
    lower();
    fadeTo(fullStrength);
}

void SettingMark::fadeOut()
{
    fadeTo(0);
}

void SettingMark::fadeTo(qreal strength)
{
    m_fade.stop();
    // Starting from the present strength avoids a jump when a fade is turned round: fading out at
    // 0.1 runs from 0.1 to 0.
    m_fade.setStartValue(m_strength);
    m_fade.setEndValue(strength);
    m_fade.start();
}

void SettingMark::follow()
{
    if (!m_target)
        return;
    const QPoint topLeft = m_target->mapTo(parentWidget(), QPoint(0, 0));
    // A 100 by 20 widget at (50, 30) gives a mark of 108 by 28 at (46, 26).
    setGeometry(QRect(topLeft, m_target->size()).adjusted(-reach, -reach, reach, reach));
}

bool SettingMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        follow();
    return QWidget::eventFilter(watched, event);
}

void SettingMark::paintEvent(QPaintEvent *)
{
    // After fading out the mark is still a visible widget; it just paints nothing.
    if (m_strength <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = palette().color(QPalette::Highlight);
    accent.setAlphaF(float(m_strength));
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(frame, accent);
}
