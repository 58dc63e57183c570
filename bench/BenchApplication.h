#pragma once

#include <QCoreApplication>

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

// Runs the event loop until `done` holds.
inline void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace BenchApplication
