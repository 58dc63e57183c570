#include "Platform/Process/LazyLibraries/LazyLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failed(const char *what, const char *name)
{
    std::fprintf(stderr, "Korvelo cannot go on: the %s %s could not be loaded (%s)\n", what, name, dlerror());
    std::abort();
}

} // namespace

void *korveloLazyResolve(KorveloLazyLibrary *library, void **function)
{
    const char *name = reinterpret_cast<const char *>(function + 1);
    // Two threads may both arrive here for one library: each dlopen takes a reference to
    // the same loaded library and both store its one handle.
    std::atomic_ref<void *> handle(library->handle);
    void *loaded = handle.load(std::memory_order_acquire);
    if (!loaded) {
        loaded = dlopen(library->fileName, RTLD_NOW | RTLD_LOCAL);
        if (!loaded)
            failed("library", library->fileName);
        handle.store(loaded, std::memory_order_release);
    }
    void *address = dlsym(loaded, name);
    if (!address)
        failed("function", name);
    std::atomic_ref<void *>(*function).store(address, std::memory_order_release);
    return address;
}
