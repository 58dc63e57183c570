#pragma once

// What the preloaded answers to Qt's and OpenCV's calls share (ThreadPoolHandOver.cpp,
// FutureHandOver.cpp, ConcurrentEngineHandOver.cpp, ParallelLoopHandOver.cpp): Qt's own
// definition of the call answered, and the sanitizer's hand-over annotations, absent from a
// process built without it.
#include <dlfcn.h>

#include <functional>
#include <memory>

extern "C" void __tsan_acquire(void *address) __attribute__((weak));
extern "C" void __tsan_release(void *address) __attribute__((weak));

namespace QtHandOver {

// Qt's own definition of the call whose mangled name is `mangledName`.
template <typename Call>
Call own(const char *mangledName)
{
    return reinterpret_cast<Call>(dlvsym(RTLD_NEXT, mangledName, "Qt_6"));
}

// What this thread did before is seen by the thread that next acquires `address`.
inline void release(const void *address)
{
    if (__tsan_release)
        __tsan_release(const_cast<void *>(address));
}

inline void acquire(const void *address)
{
    if (__tsan_acquire)
        __tsan_acquire(const_cast<void *>(address));
}

// `task`, told to the sanitizer as handed over from this thread to the one that runs it. The
// release follows the making of the function returned, which the other thread destroys.
template <typename... Arguments>
std::function<void(Arguments...)> handedOver(std::function<void(Arguments...)> task)
{
    auto held = std::make_shared<std::function<void(Arguments...)>>(std::move(task));
    std::function<void(Arguments...)> handed = [held](Arguments... arguments) {
        acquire(held.get());
        (*held)(std::forward<Arguments>(arguments)...);
    };
    release(held.get());
    return handed;
}

} // namespace QtHandOver
