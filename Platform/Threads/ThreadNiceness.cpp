#include "Platform/Threads/ThreadNiceness.h"

#include <sys/resource.h>
#include <unistd.h>

namespace ThreadNiceness {

void lowerTo(int niceness)
{
    // Linux gives each thread a niceness of its own, named by its thread id.
    if (niceness > current())
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), niceness);
}

int current()
{
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

} // namespace ThreadNiceness
