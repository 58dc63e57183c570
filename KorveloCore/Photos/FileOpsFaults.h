#pragma once

#include "Platform/Errors/FaultScope.h"

#include <QString>

#include <functional>

// Faults that tests inject into FileOps, for failures no real file system makes on demand
// (a rename that fails in the moment between setting a replaced file aside and moving its
// replacement in). The application never sets them. Hooks apply to calls on the thread
// that installed them, for the Scope's life.
namespace FileOpsFaults {

struct Hooks
{
    // Called before an overwrite moves a new file in for the one it set aside, with the
    // name both share; a non-zero return fails that rename with this errno value.
    std::function<int(const QString &target)> swapRename;
};

using Scope = FaultScope<Hooks>;

} // namespace FileOpsFaults
