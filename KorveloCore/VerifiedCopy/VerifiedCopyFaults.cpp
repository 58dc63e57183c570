/*
 * Each Scope points its thread at its own hooks and later puts back the previous ones, so scopes
 * must nest.
 */
#include "KorveloCore/VerifiedCopy/VerifiedCopyFaults.h"

namespace VerifiedCopyFaults {

namespace {
thread_local const Hooks *installed = nullptr;
}

Scope::Scope(Hooks hooks)
    : m_hooks(std::move(hooks))
    , m_previous(installed)
{
    installed = &m_hooks;
}

Scope::~Scope()
{
    installed = m_previous;
}

const Hooks *current() noexcept
{
    return installed;
}

} // namespace VerifiedCopyFaults
