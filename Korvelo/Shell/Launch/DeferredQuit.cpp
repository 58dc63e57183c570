#include "Korvelo/Shell/Launch/DeferredQuit.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// The session is ending: not quit(), which asks every window first and is refused while a
// question can't be closed unanswered, but an exit that ends every event loop, the
// question's too. aboutToQuit still saves the session and lands the writes.
void endNow()
{
    QCoreApplication::exit(0);
}

} // namespace

void DeferredQuit::request()
{
    if (m_running)
        endNow();
    else
        m_pending = true;
}

void DeferredQuit::mainLoopStarting()
{
    // Posted now, run by exec(): the first moment quit() is heard.
    QTimer::singleShot(0, this, [this] {
        m_running = true;
        if (m_pending)
            endNow();
    });
}
