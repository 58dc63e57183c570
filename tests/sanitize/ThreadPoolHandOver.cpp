// Preloaded into every test process of the ThreadSanitizer build (scripts/sanitize.sh
// --thread), beside ProcessesWithoutPidfd.c. A function handed to QThreadPool::start runs
// on a pool thread after Qt's own lock hands it over, and Qt Core is not instrumented: what
// the caller wrote into the function before starting it reads as racing with the pool
// thread that runs it. The pool's calls that take a function are answered here: the
// sanitizer is told of the hand-over (a release where the function is started, an acquire
// where it begins), then Qt's own call runs it. A QRunnable started is told as released
// where it is started; the acquire is the runnable's own where its run() begins
// (ConcurrentEngineHandOver.cpp for Qt Concurrent's engines). Uninstrumented itself; in a
// process that has no sanitizer (a tool a test starts) nothing here is ever called.
#include "tests/sanitize/QtHandOver.h"

#include <QThreadPool>

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    using Start = void (*)(QThreadPool *, std::function<void()>, int);
    static const Start own = QtHandOver::own<Start>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    own(this, QtHandOver::handedOver(std::move(functionToRun)), priority);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    using TryStart = bool (*)(QThreadPool *, std::function<void()>);
    static const TryStart own = QtHandOver::own<TryStart>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    return own(this, QtHandOver::handedOver(std::move(functionToRun)));
}

void QThreadPool::start(QRunnable *runnable, int priority)
{
    using Start = void (*)(QThreadPool *, QRunnable *, int);
    static const Start own = QtHandOver::own<Start>("_ZN11QThreadPool5startEP9QRunnablei");
    QtHandOver::release(runnable);
    own(this, runnable, priority);
}

bool QThreadPool::tryStart(QRunnable *runnable)
{
    using TryStart = bool (*)(QThreadPool *, QRunnable *);
    static const TryStart own = QtHandOver::own<TryStart>("_ZN11QThreadPool8tryStartEP9QRunnable");
    QtHandOver::release(runnable);
    return own(this, runnable);
}
