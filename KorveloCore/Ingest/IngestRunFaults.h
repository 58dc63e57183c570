#pragma once

#include <QString>

#include <functional>

// Faults that tests inject into IngestRun at steps no real failure stops on demand: a
// process that dies after a copy is in place and before its backup is journalled. The
// application never sets them. Process-wide, since a run copies on threads of its own,
// for the Scope's life.
namespace IngestRunFaults {

struct Hooks
{
    // Called on the copying thread with a file's primary copy once every copy of the file
    // is verified and in place, before its backup job is journalled and the ledger
    // records it.
    std::function<void(const QString &primary)> copyPlaced;
};

class Scope
{
public:
    explicit Scope(Hooks hooks);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    Hooks m_hooks;
    const Hooks *m_previous;
};

// The hooks installed, or null.
const Hooks *current() noexcept;

} // namespace IngestRunFaults
