/*
 * Passes a running digest on to four functions looked up by name in the crypto module. The
 * constructor obtains an opaque context, add feeds it, and either finish or the destructor
 * releases it. A null context marks a digest that never started or has finished, and makes add and
 * finish do nothing.
 */
#include "KorveloCore/VerifiedCopy/MessageDigest.h"

#include "Platform/Process/LazyModule.h"

#include <cstddef>
#include <utility>

namespace {

// The module's entries, looked up once: a copy hashes every buffer it moves, and a lookup
// a buffer would cost more than the hashing of a small one.
struct DigestModuleEntries
{
    void *(*start)(const char *algorithm);
    void (*add)(void *context, const void *bytes, std::size_t length);
    QByteArray (*finish)(void *context);
    void (*drop)(void *context);
};

const DigestModuleEntries *entries()
{
    static const DigestModuleEntries found{
        LazyModule::function<void *(const char *)>("korvelo-crypto", "korveloDigestStart"),
        LazyModule::function<void(void *, const void *, std::size_t)>("korvelo-crypto", "korveloDigestAdd"),
        LazyModule::function<QByteArray(void *)>("korvelo-crypto", "korveloDigestFinish"),
        LazyModule::function<void(void *)>("korvelo-crypto", "korveloDigestDrop"),
    };
    // One missing function rules out all four, so no context starts that couldn't be finished or
    // dropped.
    const bool complete = found.start && found.add && found.finish && found.drop;
    return complete ? &found : nullptr;
}

} // namespace

MessageDigest::MessageDigest(const char *algorithm)
{
    if (const DigestModuleEntries *module = entries())
        m_context = module->start(algorithm);
}

MessageDigest::~MessageDigest()
{
    // A context exists only if entries() gave the module, so its result needs no check here.
    if (m_context)
        entries()->drop(m_context);
}

void MessageDigest::add(QByteArrayView data)
{
    if (m_context)
        entries()->add(m_context, data.data(), std::size_t(data.size()));
}

QByteArray MessageDigest::finish()
{
    if (!m_context)
        return {};
    // Cleared first because the module's finish frees the context, which the destructor would
    // otherwise drop again.
    void *finished = std::exchange(m_context, nullptr);
    return entries()->finish(finished);
}
