#pragma once

#include <optional>

// The state of the processor's 256-bit vector registers on this thread, as XGETBV reports
// it: whether their upper halves are in use, the state in which each legacy SSE instruction
// pays extra.
namespace VectorState {

// Absent where the processor has no such halves or does not report their use.
inline std::optional<bool> upperHalvesInUse()
{
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("avx"))
        return std::nullopt;
    // XGETBV with ECX 1 (the components in use) exists where CPUID 0xD, 1 sets EAX bit 2.
    unsigned eax = 0, ebx = 0, ecx = 1, edx = 0;
    asm volatile("cpuid" : "+a"(eax = 0xD), "=b"(ebx), "+c"(ecx), "=d"(edx));
    if ((eax & 4) == 0)
        return std::nullopt;
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & 4) != 0;
#else
    return std::nullopt;
#endif
}

// Puts the upper halves in use, as a function that ends without VZEROUPPER leaves them.
inline void dirtyUpperHalves()
{
#if defined(__x86_64__)
    static const float one = 1;
    asm volatile("vbroadcastss %0, %%ymm0" : : "m"(one) : "xmm0");
#endif
}

} // namespace VectorState
