#include "Korvelo/Shell/DeferredQuit.h"

#include <QCoreApplication>
#include <QTimer>

void DeferredQuit::request()
{
    if (m_running)
        QCoreApplication::quit();
    else
        m_pending = true;
}

void DeferredQuit::mainLoopStarting()
{
    // Posted now, run by exec(): the first moment quit() is heard.
    QTimer::singleShot(0, this, [this] {
        m_running = true;
        if (m_pending)
            QCoreApplication::quit();
    });
}
