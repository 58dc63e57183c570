#include "KorveloCore/VerifiedCopy/XXH64.h"

#include <cstring>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

// xxhash.h declares a function named XXH64 too, which hides the class name in this file;
// qualified names (XXH64::...) still find the class.

static_assert(sizeof(XXH64_state_t) <= 96, "XXH64 keeps the library state inline");
static_assert(alignof(XXH64_state_t) <= 8, "XXH64 keeps the library state inline");

namespace {

XXH64_state_t *state(unsigned char *storage)
{
    return reinterpret_cast<XXH64_state_t *>(storage);
}

} // namespace

XXH64::XXH64(std::uint64_t seed)
{
    std::memset(m_state, 0, sizeof m_state);
    XXH64_reset(state(m_state), seed);
}

void XXH64::update(const void *bytes, std::size_t length)
{
    XXH64_update(state(m_state), bytes, length);
}

std::uint64_t XXH64::finalize() const
{
    return XXH64_digest(reinterpret_cast<const XXH64_state_t *>(m_state));
}

QString XXH64::hex(std::uint64_t digest)
{
    return QStringLiteral("%1").arg(digest, 16, 16, QLatin1Char('0'));
}

std::uint64_t XXH64::hash(const QByteArray &bytes)
{
    return ::XXH64(bytes.constData(), std::size_t(bytes.size()), 0);
}
