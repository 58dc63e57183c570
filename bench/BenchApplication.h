#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <chrono>
#include <functional>

// The application object that main-thread hand-overs (MainThread::post) need, made once
// for the benchmark process, and a wait that runs its event loop.
namespace BenchApplication {

inline void ensure()
{
    static int argc = 1;
    static char name[] = "korvelo-bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}

// Runs the event loop until `done` holds, asleep between events: the timed overload of
// processEvents drops WaitForMoreEvents and would keep a core busy, inflating the CPU
// figures. `done` must change only in work the main thread's event loop runs. False when
// `limit` passed first.
inline bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::minutes(10))
{
    const QDeadlineTimer deadline(limit);
    QTimer wake; // ends the last sleep once the limit has passed
    wake.setSingleShot(true);
    wake.start(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace BenchApplication
