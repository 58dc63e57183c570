#include "Platform/Process/BlasThreads.h"

#include <dlfcn.h>

void BlasThreads::stopUntilNeeded()
{
    // Looked up rather than linked: another BLAS may stand behind libblas, and the program
    // may load none. OpenBLAS calls the same entry in a forked child, and starts its
    // threads again on the next product that wants them.
    using Shutdown = int (*)();
    if (const auto shutdown = reinterpret_cast<Shutdown>(dlsym(RTLD_DEFAULT, "blas_thread_shutdown_")))
        shutdown();
}
