#include "Korvelo/KeyboardShortcuts/KeyRecorder.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyRecorder::KeyRecorder(std::function<void(const QKeyEvent &event)> keyDown, QObject *parent)
    : QObject(parent)
    , m_keyDown(std::move(keyDown))
{
    qApp->installEventFilter(this);
}

KeyRecorder::~KeyRecorder()
{
    qApp->removeEventFilter(this);
}

bool KeyRecorder::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // An accepted override keeps the key from every shortcut; the press follows.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        // Swallowed at its first delivery (the window, or the widget when sent straight
        // to one), so a press is recorded once.
        const auto &press = *static_cast<QKeyEvent *>(event);
        if (isModifierKey(press.key()))
            return true;
        // A copy, since the handler may end the recording and with it this recorder.
        const std::function<void(const QKeyEvent &)> keyDown = m_keyDown;
        keyDown(press);
        return true;
    }
    default:
        return false;
    }
}
