// Preloaded with ThreadPoolHandOver.cpp and FutureHandOver.cpp into every test process of the
// ThreadSanitizer build. A Qt Concurrent map or filter runs its engine on several pool
// threads, each started by another with the pool's QRunnable form, and each leaving through
// the engine's own count of running threads; Qt Concurrent and Qt Core are not instrumented,
// so what the caller made before the map reads as racing with the pool threads that work on
// it, and what those threads wrote reads as racing with the caller that waited for the map.
// Told here:
// - an engine's run() on a pool thread acquires what the thread that started it released
//   (QThreadPool::start and tryStart of the engine);
// - each pass of an engine's threads between the blocks it works through asks whether the
//   map was cancelled: what the thread wrote until then is released to the engine's future,
//   which the last thread to leave finishes and the caller's wait acquires (FutureHandOver.cpp).
// Engines without a future (a blocking engine run on the calling thread) have nothing to
// hand back. Uninstrumented, Qt's headers only.
#include "tests/sanitize/QtHandOver.h"

#include <QtConcurrent/qtconcurrentthreadengine.h>

void QtConcurrent::ThreadEngineBase::run()
{
    using Run = void (*)(ThreadEngineBase *);
    static const Run own = QtHandOver::own<Run>("_ZN12QtConcurrent16ThreadEngineBase3runEv");
    QtHandOver::acquire(this);
    // Nothing after: the last thread to leave destroys the engine.
    own(this);
}

bool QtConcurrent::ThreadEngineBase::isCanceled()
{
    using IsCanceled = bool (*)(ThreadEngineBase *);
    static const IsCanceled own = QtHandOver::own<IsCanceled>("_ZN12QtConcurrent16ThreadEngineBase10isCanceledEv");
    if (futureInterface)
        QtHandOver::release(futureInterface);
    return own(this);
}
