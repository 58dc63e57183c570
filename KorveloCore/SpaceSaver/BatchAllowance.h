#pragma once

#include <array>
#include <mutex>

// What a batch's automatic searches learn from its photos for the next: how far above the
// target the sample tiles had to be asked to score for the whole picture to reach it. On
// a large picture the whole reads lower than its tiles, by an amount that follows the
// camera, the scene and the light, which a shoot's photos share: a search that starts at
// the allowance the last photos needed mostly passes its first whole-picture score, the
// dearest step of a search, where one starting at none fails it and scores the whole
// picture again. The median of the last few, so that one photo unlike the rest (wood
// grain among portraits) does not set the next photo's start. Shared by a batch's
// workers; any thread.
namespace SpaceSaver {

class BatchAllowance
{
public:
    // Score points above the target; 0 before any photo passed.
    double points() const;
    void learn(double points);

private:
    static constexpr size_t kept = 5;
    mutable std::mutex m_lock;
    std::array<double, kept> m_last{};
    size_t m_learned = 0;
};

} // namespace SpaceSaver
