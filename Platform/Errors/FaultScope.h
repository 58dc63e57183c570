#pragma once

#include <utility>

// Installs test hooks for the calls made on this thread, for the scope's life; scopes
// nest, the innermost winning. Each layer that takes injected faults names its own Hooks
// and its Scope with this. Unset, asking for the hooks costs one thread-local read.
template <typename Hooks>
class FaultScope
{
public:
    explicit FaultScope(Hooks hooks)
        : m_hooks(std::move(hooks))
        , m_previous(s_installed)
    {
        s_installed = &m_hooks;
    }
    ~FaultScope() { s_installed = m_previous; }
    FaultScope(const FaultScope &) = delete;
    FaultScope &operator=(const FaultScope &) = delete;

    // The hooks installed on this thread, or null.
    static const Hooks *current() noexcept { return s_installed; }

private:
    static inline thread_local const Hooks *s_installed = nullptr;
    Hooks m_hooks;
    const Hooks *m_previous;
};
