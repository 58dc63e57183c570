#include "Platform/Process/VectorUnit.h"

namespace VectorUnit {

void clearUpperHalves()
{
#if defined(__x86_64__) || defined(__i386__)
    // VZEROUPPER is an invalid instruction on a processor without AVX.
    static const bool hasUpperHalves = __builtin_cpu_supports("avx");
    if (hasUpperHalves)
        asm volatile("vzeroupper" ::: "memory");
#endif
}

} // namespace VectorUnit
