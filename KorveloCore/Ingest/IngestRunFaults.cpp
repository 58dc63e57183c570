/*
 * Scopes swap their hooks into one atomic pointer and put the previous ones back, so they must end
 * in reverse order.
 */
#include "KorveloCore/Ingest/IngestRunFaults.h"

#include <atomic>

namespace IngestRunFaults {

namespace {
std::atomic<const Hooks *> installed = nullptr;
}

Scope::Scope(Hooks hooks)
    : m_hooks(std::move(hooks))
    , m_previous(installed.exchange(&m_hooks))
{
}

Scope::~Scope()
{
    installed = m_previous;
}

const Hooks *current() noexcept
{
    return installed;
}

} // namespace IngestRunFaults
