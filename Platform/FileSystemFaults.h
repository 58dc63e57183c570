#pragma once

#include "Platform/FaultScope.h"

#include <QString>

#include <functional>

// What tests inject into the layers that keep files safe, for states no real file system
// here makes on demand, such as a name planted at a temporary's exact name. The
// application never sets them. Hooks apply to calls on the thread that installed them,
// for the Scope's life.
namespace FileSystemFaults {

struct Hooks
{
    // Gives the tag in each new hidden temporary's name in place of a random one.
    std::function<QString()> temporaryTag = {};
};

using Scope = FaultScope<Hooks>;

// The hooks installed on this thread, or null.
inline const Hooks *current() noexcept
{
    return Scope::current();
}

} // namespace FileSystemFaults
