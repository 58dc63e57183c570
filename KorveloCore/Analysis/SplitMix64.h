#pragma once

#include <cstdint>

// The published SplitMix64 generator and an unbiased draw below a bound by the multiply
// method, written out so that a shuffle seeded alike gives the same order on every
// machine and library (the standard library's distributions are not specified that far).
class SplitMix64
{
public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next();
    // Uniform in [0, bound); bound above zero.
    std::uint64_t below(std::uint64_t bound);

private:
    std::uint64_t m_state;
};
