// Preloaded with the other hand-overs into every test process of the ThreadSanitizer build.
// A thread made with QThread::create runs its function and ends inside Qt Core, which tells
// the thread that waits for it with its own lock, out of the sanitizer's sight: what the
// function did last (a wait on a condition of the object that made the thread) reads as
// racing with the waiter that goes on to destroy that object. Told here: the function Qt is
// handed is wrapped in one that releases the thread once the function has returned, and a
// QThread::wait() that saw the thread end acquires it. Uninstrumented, Qt's headers only.
#include "tests/sanitize/QtHandOver.h"

#include <QThread>

#include <atomic>
#include <future>
#include <memory>

namespace {

// Released once the wrapped function has returned or thrown.
struct ReleasedOnLeaving
{
    const std::atomic<QThread *> &thread;
    ~ReleasedOnLeaving() { QtHandOver::release(thread.load()); }
};

} // namespace

QThread *QThread::createThreadImpl(std::future<void> &&future)
{
    using CreateThreadImpl = QThread *(*)(std::future<void> &&);
    static const CreateThreadImpl own = QtHandOver::own<CreateThreadImpl>("_ZN7QThread16createThreadImplEOSt6futureIvE");
    // Named once Qt has made the thread, before it can be started.
    auto made = std::make_unique<std::atomic<QThread *>>(nullptr);
    std::atomic<QThread *> &thread = *made;
    QThread *created = own(std::async(std::launch::deferred, [work = std::move(future), made = std::move(made)]() mutable {
        const ReleasedOnLeaving ended{*made};
        work.get();
    }));
    thread.store(created);
    return created;
}

bool QThread::wait(QDeadlineTimer deadline)
{
    using Wait = bool (*)(QThread *, QDeadlineTimer);
    static const Wait own = QtHandOver::own<Wait>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = own(this, deadline);
    if (ended)
        QtHandOver::acquire(this);
    return ended;
}
