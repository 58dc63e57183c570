#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The state of one running xxHash64 digest (the published 64-bit xxHash), the digest of
// the media hash lists. A plain value: copying it forks the digest.
class XXH64
{
public:
    explicit XXH64(std::uint64_t seed = 0);

    // Any split of the input into calls gives the same digest.
    void update(const void *bytes, std::size_t length);
    void update(const QByteArray &bytes) { update(bytes.constData(), std::size_t(bytes.size())); }

    // The digest of everything fed so far; feeding may continue afterwards.
    std::uint64_t finalize() const;

    // "%016llx": the form the media hash lists write.
    static QString hex(std::uint64_t digest);
    // One-shot digest with seed 0.
    static std::uint64_t hash(const QByteArray &bytes);

private:
    // Room for the library's state, kept inline so the type stays a copyable value
    // without exposing the library's header (XXH64.cpp checks that it fits).
    alignas(8) unsigned char m_state[96];
};
