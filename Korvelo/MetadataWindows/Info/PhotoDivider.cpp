/*
 * Turns mouse events on a thin handle into drag and double-click signals. A left press stores the
 * starting point, moves report their distance from it once the threshold is reached, and a release
 * ends the drag. m_pressedAt and m_dragging carry this state from one handler to the next.
 */
#include "Korvelo/MetadataWindows/Info/PhotoDivider.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int dragThreshold = 2;

} // namespace

PhotoDivider::PhotoDivider(int sign, QWidget *parent)
    : QWidget(parent)
    , m_sign(sign)
{
    setCursor(Qt::SplitHCursor);
    setToolTip(QStringLiteral("Drag to make the photo bigger or smaller; double-click to fit it to the window"));
    setAccessibleName(QStringLiteral("Photo and fields divider"));
    setFixedWidth(hitWidth);
}

void PhotoDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(width() / 2, 0, 1, height()), palette().color(QPalette::Mid));
}

void PhotoDivider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = int(event->globalPosition().x());
}

void PhotoDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedAt)
        return;
    // Screen coordinates keep the distance right even if the handle itself moves during the drag.
    const int distance = int(event->globalPosition().x()) - *m_pressedAt;
    if (!m_dragging) {
        if (std::abs(distance) < dragThreshold)
            return;
        m_dragging = true;
        emit dragStarted();
    }
    emit dragged(distance);
}

void PhotoDivider::mouseReleaseEvent(QMouseEvent *)
{
    m_pressedAt.reset();
    // A press released before the threshold was reached emits nothing.
    if (std::exchange(m_dragging, false))
        emit dragEnded();
}

void PhotoDivider::mouseDoubleClickEvent(QMouseEvent *)
{
    // Qt sends one more release after a double click; with the state cleared, it emits no
    // dragEnded().
    m_pressedAt.reset();
    m_dragging = false;
    emit doubleClicked();
}
