// Preloaded with ThreadPoolHandOver.cpp into every test process of the ThreadSanitizer build.
// What a QPromise and its QFutures share is handed between threads inside Qt Core, out of the
// sanitizer's sight, so what one thread wrote reads as racing with another that reads it:
// - a continuation (QFuture::then) is stored by the thread that asks for it and run by the
//   one that finishes the promise (a network reply's handler): it is told as handed over, as
//   a pool's function is;
// - the results are destroyed by the last promise or future to go, perhaps the promise kept
//   by the thread that finished it, a moment after another thread read them from its future:
//   each drop of the count is told as the standard library's shared pointers tell theirs, a
//   release before the count drops and an acquire by the one that drops it to nothing;
// - what the thread that finishes a future did before is seen by a thread that waited for
//   the future to finish or for a result: told as a release where it is finished and an
//   acquire where the wait ends. A Qt Concurrent engine's threads release their work to the
//   future's interface before they leave (ConcurrentEngineHandOver.cpp), which its finish
//   acquires;
// - what the thread that starts a future's work did before is seen by the pool thread that
//   runs it (QtConcurrent::run), whose first call asks whether the future was cancelled: a
//   release where the future is started, an acquire wherever it is asked. Any other thread
//   that asks is told of the start too, a blind spot for what it reads next.
// Uninstrumented, Qt's headers only.
#include "tests/sanitize/QtHandOver.h"

#include <QFutureInterface>

namespace {

// The key of a future's start, apart from the one of its results and its finish (`d`).
const void *startOf(const QFutureInterfaceBasePrivate *d)
{
    return reinterpret_cast<const char *>(d) + 1;
}

// What was released to `key` is seen once the wait ends, whether it returns or rethrows the
// work's exception.
struct AcquiredOnLeaving
{
    const void *key;
    ~AcquiredOnLeaving() { QtHandOver::acquire(key); }
};

} // namespace

// Whether the results are still held by another promise or future.
bool QFutureInterfaceBase::derefT() const noexcept
{
    using DerefT = bool (*)(const QFutureInterfaceBase *);
    static const DerefT own = QtHandOver::own<DerefT>("_ZNK20QFutureInterfaceBase6derefTEv");
    if (d)
        QtHandOver::release(d);
    const bool held = own(this);
    if (d && !held)
        QtHandOver::acquire(d);
    return held;
}

void QFutureInterfaceBase::setContinuation(std::function<void(const QFutureInterfaceBase &)> func)
{
    using SetContinuation = void (*)(QFutureInterfaceBase *, std::function<void(const QFutureInterfaceBase &)>);
    static const SetContinuation own =
        QtHandOver::own<SetContinuation>("_ZN20QFutureInterfaceBase15setContinuationESt8functionIFvRKS_EE");
    own(this, QtHandOver::handedOver(std::move(func)));
}

void QFutureInterfaceBase::setContinuation(std::function<void(const QFutureInterfaceBase &)> func,
                                           QFutureInterfaceBasePrivate *continuationFutureData)
{
    using SetContinuation =
        void (*)(QFutureInterfaceBase *, std::function<void(const QFutureInterfaceBase &)>, QFutureInterfaceBasePrivate *);
    static const SetContinuation own = QtHandOver::own<SetContinuation>(
        "_ZN20QFutureInterfaceBase15setContinuationESt8functionIFvRKS_EEP27QFutureInterfaceBasePrivate");
    own(this, QtHandOver::handedOver(std::move(func)), continuationFutureData);
}

void QFutureInterfaceBase::reportFinished()
{
    using ReportFinished = void (*)(QFutureInterfaceBase *);
    static const ReportFinished own = QtHandOver::own<ReportFinished>("_ZN20QFutureInterfaceBase14reportFinishedEv");
    QtHandOver::acquire(this);
    QtHandOver::release(d);
    own(this);
}

void QFutureInterfaceBase::waitForFinished()
{
    using WaitForFinished = void (*)(QFutureInterfaceBase *);
    static const WaitForFinished own = QtHandOver::own<WaitForFinished>("_ZN20QFutureInterfaceBase15waitForFinishedEv");
    const AcquiredOnLeaving finished{d};
    own(this);
}

void QFutureInterfaceBase::waitForResult(int resultIndex)
{
    using WaitForResult = void (*)(QFutureInterfaceBase *, int);
    static const WaitForResult own = QtHandOver::own<WaitForResult>("_ZN20QFutureInterfaceBase13waitForResultEi");
    const AcquiredOnLeaving finished{d};
    own(this, resultIndex);
}

void QFutureInterfaceBase::reportStarted()
{
    using ReportStarted = void (*)(QFutureInterfaceBase *);
    static const ReportStarted own = QtHandOver::own<ReportStarted>("_ZN20QFutureInterfaceBase13reportStartedEv");
    QtHandOver::release(startOf(d));
    own(this);
}

bool QFutureInterfaceBase::isCanceled() const
{
    using IsCanceled = bool (*)(const QFutureInterfaceBase *);
    static const IsCanceled own = QtHandOver::own<IsCanceled>("_ZNK20QFutureInterfaceBase10isCanceledEv");
    const bool canceled = own(this);
    QtHandOver::acquire(startOf(d));
    return canceled;
}
