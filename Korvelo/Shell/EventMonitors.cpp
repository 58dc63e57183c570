#include "Korvelo/Shell/EventMonitors.h"

#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>

namespace {

constexpr Qt::KeyboardModifiers clickModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

std::optional<Qt::KeyboardModifier> modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    case Qt::Key_Meta: return Qt::MetaModifier;
    default: return std::nullopt;
    }
}

} // namespace

EventMonitors::EventMonitors(MainController &main, bool keys, QObject *parent)
    : QObject(parent)
    , m_main(&main)
    , m_keys(keys)
{
    qApp->installEventFilter(this);
}

EventMonitors::~EventMonitors()
{
    qApp->removeEventFilter(this);
}

bool EventMonitors::eventFilter(QObject *watched, QEvent *event)
{
    // Input reaches a window's platform window first and then its widget; only the
    // widget's delivery counts, so nothing is seen twice.
    if (!m_main || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        modifierKey(static_cast<QKeyEvent *>(event), true);
        return m_keys && keyDown(widget, static_cast<QKeyEvent *>(event));
    case QEvent::ShortcutOverride:
        return m_keys && keyDown(widget, static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease:
        modifierKey(static_cast<QKeyEvent *>(event), false);
        m_main->cullKeys().keyReleased(*static_cast<QKeyEvent *>(event));
        return false;
    case QEvent::MouseButtonPress:
        return metaClick(widget, static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return rightRelease(widget, static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

bool EventMonitors::keyDown(QWidget *widget, QKeyEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (press && m_asked && m_asked->key == event->key() && m_asked->timestamp == event->timestamp()) {
        const bool taken = m_asked->taken;
        m_asked.reset();
        return taken;
    }
    QWidget *window = widget->window();
    if (window != m_main->window() && !qobject_cast<PreviewWindow *>(window))
        return false;
    const bool taken = m_main->cullKeys().handleKey(*event, window);
    if (taken)
        m_main->cullKeys().lastKeyActivity = QDateTime::currentDateTimeUtc();
    if (!press) {
        m_asked = Asked{event->key(), event->timestamp(), taken};
        // An accepted override keeps the key from the menus' shortcuts.
        if (taken)
            event->accept();
    }
    return taken;
}

void EventMonitors::modifierKey(QKeyEvent *event, bool pressed)
{
    // Whether the key's own modifier is in its event differs between platforms; the state
    // after the change is what the crop tool needs.
    if (const std::optional<Qt::KeyboardModifier> modifier = modifierOfKey(event->key()))
        m_main->cullKeys().cropModifiersChanged(pressed ? event->modifiers() | *modifier : event->modifiers() & ~*modifier);
}

bool EventMonitors::metaClick(QWidget *widget, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || (event->modifiers() & clickModifiers) != Qt::MetaModifier)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::MetaModifier;
    QMouseEvent right(QEvent::MouseButtonPress, event->position(), event->scenePosition(), event->globalPosition(),
                      Qt::RightButton, Qt::RightButton, modifiers, event->pointingDevice());
    right.setTimestamp(event->timestamp());
    QPointer<QWidget> target(widget);
    QCoreApplication::sendEvent(widget, &right);
    m_rightPressed = target;
    if (target) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, event->position().toPoint(),
                               event->globalPosition().toPoint(), modifiers);
        QCoreApplication::sendEvent(target, &menu);
    }
    return true;
}

bool EventMonitors::rightRelease(QWidget *widget, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_rightPressed || m_rightPressed != widget)
        return false;
    m_rightPressed.clear();
    QMouseEvent right(QEvent::MouseButtonRelease, event->position(), event->scenePosition(), event->globalPosition(),
                      Qt::RightButton, Qt::NoButton, event->modifiers() & ~Qt::MetaModifier, event->pointingDevice());
    right.setTimestamp(event->timestamp());
    QCoreApplication::sendEvent(widget, &right);
    return true;
}
