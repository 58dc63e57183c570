#pragma once

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

// Stacks: runs of consecutive frames shot within seconds of each other that show nearly
// the same picture (a burst, repeated tries at one pose). Each frame is compared only with
// the one before it in the given order, so a slowly changing sequence chains into one
// stack, and the order is never changed: when it is not by capture time only the size of
// a backward step counts.
namespace Stacks {

// Largest time between two neighbouring frames of one stack, in seconds.
inline constexpr double maxGap = 10;
// Largest print distance between two neighbouring frames of one stack.
inline constexpr float maxDistance = 0.3F;

// The distance of frames i and i + 1, or none when it cannot be told.
using Distance = std::function<std::optional<float>(int i)>;

// The groups of indices, each a run of consecutive ones, together listing 0 to n - 1 in
// order. `distance` is asked once for each neighbouring pair in increasing order, on the
// calling thread, and only for pairs that pass the time test; both bounds are inclusive.
QList<QList<int>> build(const QList<QDateTime> &dates, const Distance &distance);

} // namespace Stacks
