#pragma once

#include "Platform/Errors/FaultScope.h"

#include <QString>

#include <cstdint>
#include <functional>

// Faults that tests inject into VerifiedCopy, for failures no real file system makes on
// demand (a card that fails mid-read, a bit flipped on the medium). The application never
// sets them. Hooks apply to copies called on the thread that installed them (their reads included,
// though those run on threads of their own), for the Scope's life.
namespace VerifiedCopyFaults {

struct Hooks
{
    // Called before each read of the source with the offset about to be read; a non-zero
    // return fails that read with this errno value.
    std::function<int(std::int64_t offset)> sourceRead = {};
    // Called with each temporary's path after it was flushed and before it is read back.
    std::function<void(const QString &temporary)> beforeReadBack = {};
    // Called before each read of a copy from its medium (a temporary read back, a file
    // hashed from the disk) with the offset about to be read; a non-zero return fails that
    // read with this errno value.
    std::function<int(std::int64_t offset)> mediumRead = {};
};

using Scope = FaultScope<Hooks>;

// The hooks installed on this thread, or null.
inline const Hooks *current() noexcept
{
    return Scope::current();
}

} // namespace VerifiedCopyFaults
