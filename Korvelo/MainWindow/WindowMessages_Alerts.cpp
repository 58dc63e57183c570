/*
 * Runs alerts either at once or from the event loop, through the installed runner when there is
 * one and otherwise modally over the main window.
 */
#include "Korvelo/MainWindow/WindowMessages.h"

#include "Korvelo/MainWindow/Seams/Window/MessageWindows.h"

#include <QMainWindow>
#include <QPointer>

void WindowMessages::alertLater(Alert alert, std::function<void(int)> answered)
{
    // With `this` as the context object, Qt drops the queued call if the object is destroyed
    // before its turn.
    QMetaObject::invokeMethod(
        this,
        [this, alert = std::move(alert), answered = std::move(answered)] {
            const QPointer<WindowMessages> self(this);
            const int answer = m_alertRunner ? m_alertRunner(alert) : alert.runModal(m_windows.window());
            // The modal alert runs the event loop, in which the window may have gone.
            if (self)
                answered(answer);
        },
        Qt::QueuedConnection);
}

int WindowMessages::runAlert(const Alert &alert)
{
    return m_alertRunner ? m_alertRunner(alert) : alert.runModal(m_windows.window());
}
