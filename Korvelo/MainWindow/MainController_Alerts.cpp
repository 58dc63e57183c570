#include "Korvelo/MainWindow/MainController.h"

#include <QMainWindow>

void MainController::alertLater(Alert alert, std::function<void(int)> answered)
{
    QMetaObject::invokeMethod(
        this,
        [this, alert = std::move(alert), answered = std::move(answered)] {
            const QPointer<MainController> self(this);
            const int answer = m_alertRunner ? m_alertRunner(alert) : alert.runModal(window());
            // The modal alert runs the event loop, in which the controller may have gone.
            if (self)
                answered(answer);
        },
        Qt::QueuedConnection);
}

int MainController::runAlert(const Alert &alert)
{
    return m_alertRunner ? m_alertRunner(alert) : alert.runModal(m_window.get());
}
