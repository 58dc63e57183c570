// Looking round: the pointer's events in the widget's y-down coordinates become the look's
// y-up geometry here, once.
#include "Korvelo/Loupe/PanoViewer.h"

#include "Korvelo/Loupe/PanoSurface.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

// A press starts out as a click: the marks of the last one are cleared here, and mouseMoveEvent()
// makes it a drag at the first real movement.
void PanoViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return Pano360View::mousePressEvent(event);
    m_dragged = false;
    m_secondClick = false;
    m_lastPointer = event->position().toPoint();
    event->accept();
}

void PanoViewer::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return Pano360View::mouseDoubleClickEvent(event);
    // The first click of the pair has centred and zoomed in already; the pair resets.
    m_dragged = false;
    // The release of the second click would centre and zoom again; this mark makes
    // mouseReleaseEvent() swallow it.
    m_secondClick = true;
    m_look.reset();
    lookChanged();
    event->accept();
}

void PanoViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return Pano360View::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QPoint delta = at - std::exchange(m_lastPointer, at);
    if (delta.isNull())
        return;
    m_dragged = true;
    // The vertical part changes sign: a move from (100, 200) to (110, 190) is passed on as 10
    // right and 10 up.
    m_look.drag(QPointF(delta.x(), -delta.y()), m_canvas->widget()->height());
    lookChanged();
    event->accept();
}

void PanoViewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return Pano360View::mouseReleaseEvent(event);
    event->accept();
    if (m_dragged || std::exchange(m_secondClick, false))
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        m_look.widen();
    } else {
        const QPointF inCanvas = event->position() - QPointF(m_canvas->widget()->pos());
        // In a canvas 600 high, a click 150 below the top is passed on as 450 above the bottom.
        m_look.centreOn(QPointF(inCanvas.x(), m_canvas->widget()->height() - inCanvas.y()), m_canvas->widget()->size());
    }
    lookChanged();
}

void PanoViewer::wheelEvent(QWheelEvent *event)
{
    // A touchpad gives pixels; a mouse wheel notches of 120 eighths of a degree.
    const bool precise = !event->pixelDelta().isNull();
    // Dividing by 120.0 keeps parts of a notch: an angle delta of 60 gives 0.5, where whole
    // numbers would give 0.
    m_look.scroll(precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0, precise);
    lookChanged();
    event->accept();
}

// QWidget has no handler of its own for native gestures, so the pinch is picked out here and the
// rest go to the base class.
bool PanoViewer::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            m_look.pinch(gesture->value());
            lookChanged();
            return true;
        }
    }
    return Pano360View::event(event);
}
