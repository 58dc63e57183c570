// The loupe's zoom state and what the pointer does outside the crop tool: clicks asking to
// zoom, double clicks, panning, pinches, the wheel, the cursors and the context menu.
#include "Korvelo/Loupe/LoupeView.h"

#include "Korvelo/Loupe/LoupeGeometry.h"
#include "Korvelo/Loupe/SymbolCursor.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Platform/Settings/Defaults.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Measured from the press in view points. The pointer must go farther than this before the release
// stops counting as a click, so a distance of exactly 3 is still one.
constexpr double clickSlop = 3;
// Least seconds between two steps, see stepSpacedBy. Zooming and photo stepping have their own
// spacing but share one time stamp.
constexpr double zoomStepSpacing = 0.15;
constexpr double photoStepSpacing = 0.12;
constexpr double pinchStep = 0.18;
// Touchpads report scrolling in pixels, far finer than a wheel's notches.
constexpr double preciseScrollDivisor = 12;

// On macOS Qt reports the Command key as ControlModifier by default, so this one test serves both
// keyboards.
bool commandHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ControlModifier);
}

QCursor qtCursor(LoupeView::Pointer pointer, qreal ratio)
{
    switch (pointer) {
    case LoupeView::Pointer::arrow: return Qt::ArrowCursor;
    case LoupeView::Pointer::zoomIn: return SymbolCursor::cursor(Symbols::Symbol::PlusMagnifier, ratio);
    case LoupeView::Pointer::zoomOut: return SymbolCursor::cursor(Symbols::Symbol::MinusMagnifier, ratio);
    case LoupeView::Pointer::closedHand: return Qt::ClosedHandCursor;
    case LoupeView::Pointer::openHand: return Qt::OpenHandCursor;
    case LoupeView::Pointer::rotate: return SymbolCursor::cursor(Symbols::Symbol::RotateRight, ratio);
    case LoupeView::Pointer::crosshair: return Qt::CrossCursor;
    case LoupeView::Pointer::resizeLeftRight: return Qt::SizeHorCursor;
    case LoupeView::Pointer::resizeUpDown: return Qt::SizeVerCursor;
    }
    // The switch has no default, so a compiler can warn when a new Pointer value lacks a case;
    // this return covers a value outside the enum.
    return Qt::ArrowCursor;
}

} // namespace

// The text setting wins over the boolean one, and with neither set the wheel zooms. wheelEvent
// acts on "zoom" and "next"; with other values a plain wheel goes to QWidget, while Ctrl and the
// wheel still zoom.
QString LoupeView::wheelAction()
{
    const Defaults &defaults = Defaults::standard();
    if (const std::optional<QString> action = defaults.stringValue(QStringLiteral("previewWheelAction")))
        return *action;
    if (const std::optional<bool> zooms = defaults.boolValue(QStringLiteral("wheelZooms")))
        return *zooms ? QStringLiteral("zoom") : QStringLiteral("none");
    return QStringLiteral("zoom");
}

// ---- zoom state ----

void LoupeView::showZoomed(const QImage &image, double amount, double scale, QPointF fraction, QPointF point)
{
    const double backing = backingScale();
    // The size is in view points, hence the division by the backing scale: an image 2000 pixels
    // wide with amount 1, scale 2 and backing 2 gives a frame 1 * 2 * 2000 / 2 = 2000 points wide.
    const QSizeF size(amount * scale * image.width() / backing, amount * scale * image.height() / backing);
    m_zoomSharp = amount * scale > 1;
    // Copies of one QImage share a cache key, so zooming further into the same image keeps its
    // sharp region. That region is stored as fractions of the picture and still fits a frame of
    // another size.
    if (image.cacheKey() != m_zoomImage.cacheKey())
        dropSharpRegion();
    m_zoomImage = image;
    m_zoomFrame = LoupeGeometry::placed(size, fraction, point);
    clampZoom();
    // Set before the calls below, because refreshCursor and visibleFraction both read it;
    // visibleFraction gives nothing while it is false.
    m_zoomed = true;
    m_zoomFactor = amount;
    layoutOverlays();
    refreshCursor();
    // A scale above one: the picture stands in for a larger photo.
    if (scale > 1 && onSharpRegionWanted)
        if (const std::optional<QRectF> visible = visibleFraction())
            onSharpRegionWanted(*visible, visibleOnScreen());
}

void LoupeView::showFitted()
{
    // m_zoomFrame keeps its last rectangle here, so readers have to test m_zoomed first, as
    // zoomFrame and zoomCentreFraction do.
    m_zoomImage = QImage();
    dropSharpRegion();
    m_zoomed = false;
    layoutOverlays();
    refreshCursor();
}

// Runs after each placement or move of the frame in this class's zoom code, before the overlays
// are laid out from it.
void LoupeView::clampZoom()
{
    m_zoomFrame = LoupeGeometry::clamped(m_zoomFrame, pictureArea());
}

void LoupeView::centreZoom(QPointF fraction)
{
    if (!m_zoomed)
        return;
    // The zoom keeps its size and only the position changes. Clamping may then move the asked-for
    // fraction off the centre, as it can near the picture's edge.
    m_zoomFrame = LoupeGeometry::placed(m_zoomFrame.size(), fraction, centre());
    clampZoom();
    layoutOverlays();
}

std::optional<QRectF> LoupeView::zoomFrame() const
{
    if (!m_zoomed)
        return std::nullopt;
    return m_zoomFrame;
}

std::optional<QPointF> LoupeView::zoomCentreFraction() const
{
    if (!m_zoomed)
        return std::nullopt;
    return LoupeGeometry::fractionOf(m_zoomFrame, centre());
}

// Measures against the fitted frame, so it suits a picture that is not zoomed. For a zoomed one
// zoomStep asks fractionOf with m_zoomFrame instead.
std::optional<QPointF> LoupeView::imageFraction(QPointF point) const
{
    return LoupeGeometry::imageFraction(fittedFrame(), point);
}

void LoupeView::showZoomState(bool zoomed, double amount, const QString &readout)
{
    // The amount must equal a preset exactly to select its segment. Segments and presets share
    // their indexes, and a zoom between presets leaves no segment selected.
    const auto preset = std::find(barPresets.begin(), barPresets.end(), std::optional(amount));
    if (!zoomed)
        m_zoomControl->setSelectedSegment(0);
    else if (preset != barPresets.end())
        m_zoomControl->setSelectedSegment(int(preset - barPresets.begin()));
    else
        m_zoomControl->clearSelection();
    // Laying out again is needed only when the text, and with it possibly the label's width, has
    // changed.
    if (m_zoomLabel->text() != readout) {
        m_zoomLabel->setText(readout);
        layOut();
    }
}

bool LoupeView::hasPendingClick() const
{
    return m_pendingClick->isActive();
}

// ---- presses, drags and clicks ----

void LoupeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (onActivate)
        onActivate();
    const QPointF point = fromWidget(event->position());
    const bool command = commandHeld(event->modifiers());
    // A crop drag returns before the press state below is touched; move and release then recognise
    // it by m_cropDrag. With the crop tool on a zoomed picture the press falls through and pans.
    if (m_cropTool && !m_zoomed && cropToolFit()) {
        beginCropDrag(point, command);
        return;
    }
    m_dragStart = point;
    m_pressedAt = point;
    m_dragged = false;
    m_press = {point, command, 1};
    if (m_zoomed)
        setCursor(Qt::ClosedHandCursor);
}

// Qt sends the second press of a double click as its own event.
void LoupeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The ordinary press runs first because it sets the click count to 1; the 2 must be written
    // afterwards for release to see a double click.
    mousePressEvent(event);
    m_press.clicks = 2;
}

void LoupeView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = fromWidget(event->position());
    // Comes before the button test, so a crop drag in progress gets the move whatever buttons the
    // event reports.
    if (m_cropDrag) {
        m_lastCropDragPoint = point;
        updateCropDrag(point, event->modifiers());
        return;
    }
    if (!event->buttons()) {
        // Key events reach only the widget with the focus, so hovering also reads the modifier
        // from the mouse event and corrects a missed press or release.
        setCommandDown(commandHeld(event->modifiers()));
        refreshCursor();
        return;
    }
    if (m_zoomed && m_dragStart)
        pan(point);
}

// Moves the frame by the distance since the last move, not since the press: m_dragStart advances
// to the current point at the end, while m_pressedAt stays put to measure the click slop. It needs
// m_dragStart set, which mouseMoveEvent checks.
void LoupeView::pan(QPointF point)
{
    m_zoomFrame.translate(point.x() - m_dragStart->x(), 0);
    m_zoomFrame.translate(0, point.y() - m_dragStart->y());
    clampZoom();
    layoutOverlays();
    if (onPanned)
        if (const std::optional<QPointF> centreFraction = zoomCentreFraction())
            onPanned(*centreFraction);
    m_dragStart = point;
    // Once set, the flag holds until the next press, so a drag that returns to its starting point
    // does not end as a click.
    if (m_pressedAt && QLineF(*m_pressedAt, point).length() > clickSlop)
        m_dragged = true;
}

void LoupeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF point = fromWidget(event->position());
    if (m_cropDrag) {
        endCropDrag(point);
        return;
    }
    release(point, commandHeld(event->modifiers()), m_press.clicks);
}

// Decides what a press and release without a drag mean. If double clicks close the loupe, a first
// click is parked in m_pendingPress until the timer runs out, and a second release stops the timer
// and calls onDoubleClick. Otherwise the click acts at once, with no delay.
void LoupeView::release(QPointF point, bool command, int clicks)
{
    if (!m_dragged && LoupeGeometry::holds(pictureArea(), point)) {
        const bool closes = Defaults::standard().boolValue(QStringLiteral("previewDoubleClickCloses")).value_or(false);
        if (closes && onDoubleClick) {
            m_pendingClick->stop();
            if (clicks < 2) {
                // The click waits out the double-click interval, in case a second follows.
                m_pendingPress = {point, command, clicks};
                m_pendingClick->start(QApplication::doubleClickInterval());
                // The drag start is cleared before refreshCursor on both ways out, since cursorAt
                // shows the closed hand on a zoomed picture while it is set.
                m_dragStart.reset();
                refreshCursor();
                return;
            }
            onDoubleClick();
        } else {
            singleClick(point, command);
        }
    }
    m_dragStart.reset();
    refreshCursor();
}

void LoupeView::singleClick(QPointF point, bool command)
{
    // Ctrl asks to zoom out even when the picture is fitted; a plain click does so only when it is
    // zoomed.
    if (command || m_zoomed) {
        if (onZoomOut)
            onZoomOut();
        return;
    }
    m_lastClick = point;
    if (const std::optional<QPointF> fraction = imageFraction(point); fraction && onZoomIn)
        onZoomIn(*fraction);
}

// ---- pinches and the wheel ----

bool LoupeView::stepSpacedBy(double seconds)
{
    const std::chrono::steady_clock::time_point now = clock();
    if (m_lastStep && std::chrono::duration<double>(now - *m_lastStep).count() <= seconds)
        return false;
    m_lastStep = now;
    return true;
}

void LoupeView::zoomStep(int direction, QPointF point)
{
    if (!stepSpacedBy(zoomStepSpacing))
        return;
    // Stays empty when the pointer is outside the picture area; the step is still reported, just
    // without a point to aim at.
    std::optional<QPointF> fraction;
    if (LoupeGeometry::holds(pictureArea(), point)) {
        m_lastClick = point;
        if (!m_zoomed) {
            fraction = imageFraction(point);
        } else if (const std::optional<QPointF> under = LoupeGeometry::fractionOf(m_zoomFrame, point)) {
            // The pointer can be in the area yet beside a picture that does not fill it; clamping
            // then takes the nearest edge.
            fraction = QPointF(std::clamp(under->x(), 0.0, 1.0), std::clamp(under->y(), 0.0, 1.0));
        }
    }
    if (onZoomStep)
        onZoomStep(direction, fraction);
}

bool LoupeView::event(QEvent *event)
{
    if (event->type() != QEvent::NativeGesture)
        return QWidget::event(event);
    const auto *gesture = static_cast<QNativeGestureEvent *>(event);
    // Returning true consumes the gesture, so it goes no further while cropping or showing media.
    if (m_cropTool || showsMedia())
        return true;
    if (gesture->gestureType() == Qt::BeginNativeGesture)
        m_pinchSum = 0;
    // A NaN added to the sum would make every later comparison false until the next pinch began.
    if (gesture->gestureType() != Qt::ZoomNativeGesture || !std::isfinite(gesture->value()))
        return true;
    m_pinchSum += gesture->value();
    // Small changes add up to a step: 0.1 and 0.1 reach 0.2, past 0.18, and give one step. The
    // remainder is dropped, and the sign gives the direction.
    if (std::abs(m_pinchSum) >= pinchStep) {
        zoomStep(m_pinchSum > 0 ? 1 : -1, fromWidget(gesture->position()));
        m_pinchSum = 0;
    }
    return true;
}

void LoupeView::wheelEvent(QWheelEvent *event)
{
    const QPointF point = fromWidget(event->position());
    const bool inside = LoupeGeometry::holds(pictureArea(), point);
    // Devices that report pixel deltas count as touchpads; they zoom only with Ctrl held and never
    // step through photos.
    const bool precise = !event->pixelDelta().isNull();
    const bool command = commandHeld(event->modifiers());
    const QString action = wheelAction();
    if (!precise && !command && inside && !m_cropTool && action == QStringLiteral("next")) {
        // A usual wheel notch is 120 units, so a finer wheel sending 60 at a time needs two events
        // for one step.
        m_scrollSum += event->angleDelta().y() / 120.0;
        if (std::abs(m_scrollSum) >= 1) {
            if (stepSpacedBy(photoStepSpacing) && onWheelStep)
                onWheelStep(m_scrollSum > 0 ? -1 : 1);
            // Cleared even when the spacing refuses the step, so a fast spin drops notches rather
            // than queuing photos to run on afterwards.
            m_scrollSum = 0;
        }
        event->accept();
        return;
    }
    // With Ctrl the pointer may be outside the picture area; zoomStep then reports no point.
    const bool zooms = (command || (!precise && action == QStringLiteral("zoom") && inside)) && !m_cropTool
                       && !showsMedia();
    if (!zooms) {
        QWidget::wheelEvent(event);
        return;
    }
    // Twelve touchpad pixels count as one notch.
    m_scrollSum += precise ? event->pixelDelta().y() / preciseScrollDivisor : event->angleDelta().y() / 120.0;
    if (std::abs(m_scrollSum) >= 1) {
        zoomStep(m_scrollSum > 0 ? 1 : -1, point);
        m_scrollSum = 0;
    }
    event->accept();
}

// ---- keys, cursors and the menu ----

void LoupeView::setCommandDown(bool down)
{
    if (down == m_commandDown)
        return;
    m_commandDown = down;
    refreshCursor();
}

void LoupeView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        setCommandDown(true);
    QWidget::keyPressEvent(event);
}

void LoupeView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        setCommandDown(false);
    QWidget::keyReleaseEvent(event);
}

LoupeView::Pointer LoupeView::cursorAt(QPointF point) const
{
    const QRectF area = pictureArea();
    // Empty while zoomed, so the crop tool then gets the same cursors as the plain loupe.
    const std::optional<QRectF> frame = m_cropTool && !m_zoomed ? cropToolFrame() : std::nullopt;
    if (frame) {
        // The smaller targets take precedence: corners, then edges, then the frame.
        const QRectF d = *frame;
        const auto around = [&](QPointF centre, double w, double h) {
            return LoupeGeometry::holds(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), point);
        };
        for (const QPointF corner : {d.topLeft(), d.bottomLeft(), d.topRight(), d.bottomRight()})
            if (around(corner, 12, 12))
                return Pointer::crosshair;
        // Each strip reaches 6 points to either side of its edge, so an edge at x = 100 answers
        // from 94 to 106. The strips run the full length and overlap the corners, which is why
        // corners are tested first.
        if (around(QPointF(d.left(), d.center().y()), 12, d.height())
            || around(QPointF(d.right(), d.center().y()), 12, d.height()))
            return Pointer::resizeLeftRight;
        if (around(QPointF(d.center().x(), d.top()), d.width(), 12)
            || around(QPointF(d.center().x(), d.bottom()), d.width(), 12))
            return Pointer::resizeUpDown;
        // The inside begins where the 6-point half of the edge strips ends.
        if (LoupeGeometry::holds(d.adjusted(6, 6, -6, -6), point))
            return m_commandDown ? Pointer::crosshair : Pointer::openHand;
        return LoupeGeometry::holds(area, point) ? Pointer::rotate : Pointer::arrow;
    }
    if (!LoupeGeometry::holds(area, point))
        return Pointer::arrow;
    if (m_commandDown)
        return m_zoomed ? Pointer::zoomOut : Pointer::arrow;
    if (m_zoomed)
        return m_dragStart ? Pointer::closedHand : Pointer::zoomOut;
    return Pointer::zoomIn;
}

void LoupeView::refreshCursor()
{
    // Asks for the pointer's position instead of using an event's, so it also works after key
    // presses and zoom changes with the mouse at rest.
    const Pointer pointer = cursorAt(fromWidget(mapFromGlobal(QCursor::pos())));
    setCursor(qtCursor(pointer, devicePixelRatioF()));
}

void LoupeView::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_cropTool || !onContextMenu)
        return;
    if (QMenu *menu = onContextMenu())
        menu->popup(event->globalPos());
}
