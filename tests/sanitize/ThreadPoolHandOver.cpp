// Preloaded into every test process of the ThreadSanitizer build (scripts/sanitize.sh
// --thread), beside ProcessesWithoutPidfd.c. A function handed to QThreadPool::start runs
// on a pool thread after Qt's own lock hands it over, and Qt Core is not instrumented: what
// the caller wrote into the function before starting it reads as racing with the pool
// thread that runs it. The pool's calls that take a function are answered here: the
// sanitizer is told of the hand-over (a release where the function is started, an acquire
// where it begins), then Qt's own call runs it. Uninstrumented itself; in a process that
// has no sanitizer (a tool a test starts) nothing here is ever called.
#include <QThreadPool>

#include <dlfcn.h>

#include <functional>
#include <memory>

extern "C" void __tsan_acquire(void *address) __attribute__((weak));
extern "C" void __tsan_release(void *address) __attribute__((weak));

namespace {

// `task`, told to the sanitizer as handed over from this thread to the one that runs it.
std::function<void()> handedOver(std::function<void()> task)
{
    auto held = std::make_shared<std::function<void()>>(std::move(task));
    if (__tsan_release)
        __tsan_release(held.get());
    return [held] {
        if (__tsan_acquire)
            __tsan_acquire(held.get());
        (*held)();
    };
}

// Qt's own definition of the call this file answers.
template <typename Call>
Call qtOwn(const char *mangledName)
{
    return reinterpret_cast<Call>(dlvsym(RTLD_NEXT, mangledName, "Qt_6"));
}

} // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    using Start = void (*)(QThreadPool *, std::function<void()>, int);
    static const Start own = qtOwn<Start>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    own(this, handedOver(std::move(functionToRun)), priority);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    using TryStart = bool (*)(QThreadPool *, std::function<void()>);
    static const TryStart own = qtOwn<TryStart>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    return own(this, handedOver(std::move(functionToRun)));
}
