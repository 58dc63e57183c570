#pragma once

#include "KorveloCore/VerifiedCopy/MessageDigest.h"

#include <QString>

#include <cstddef>

// A running SHA-256 digest (MessageDigest, the library behind it in the crypto module).
// Not copyable; use one per thread.
class Sha256
{
public:
    // Throws std::bad_alloc when no digest can be made (no memory, or the crypto module
    // missing): a copy must never pass as verified without one.
    Sha256();

    void update(const void *bytes, std::size_t length);

    // The digest of everything fed so far as 64 lower-case hexadecimal digits. Ends the
    // digest: feed nothing more afterwards.
    QString finishHex();

private:
    MessageDigest m_digest;
};
