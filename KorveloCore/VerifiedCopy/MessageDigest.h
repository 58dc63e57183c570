#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A digest over data given piece by piece: "sha256", "sha384" or "sha512". Computed by the
// crypto library inside the crypto module (LazyModule), which a launch never loads: every
// copy hashes its bytes, but no window needs the library before then. Not copyable; one
// per thread.
class MessageDigest
{
public:
    explicit MessageDigest(const char *algorithm);
    ~MessageDigest();
    MessageDigest(const MessageDigest &) = delete;
    MessageDigest &operator=(const MessageDigest &) = delete;

    // False for an algorithm the library doesn't know, when the module is missing, or once
    // finished.
    bool isValid() const { return m_context != nullptr; }
    void add(QByteArrayView data);
    // The digest of everything added; empty when not valid. Ends the digest.
    QByteArray finish();

private:
    void *m_context = nullptr;
};
