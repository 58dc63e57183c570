#pragma once

#include <QString>

#include <cstddef>
#include <memory>

// A running SHA-256 digest. The library behind it stays inside Sha256.cpp.
// Not copyable; use one per thread.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void update(const void *bytes, std::size_t length);

    // The digest of everything fed so far as 64 lower-case hexadecimal digits. Ends the
    // digest: feed nothing more afterwards.
    QString finishHex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
