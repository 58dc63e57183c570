#include "KorveloCore/VerifiedCopy/Sha256.h"

#include <openssl/evp.h>

#include <new>

struct Sha256::State
{
    EVP_MD_CTX *context = nullptr;
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256()
    : m_state(std::make_unique<State>())
{
    m_state->context = EVP_MD_CTX_new();
    if (!m_state->context || EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Sha256::~Sha256() = default;

void Sha256::update(const void *bytes, std::size_t length)
{
    // SHA-256 update only fails on a context that was never initialised, which the
    // constructor rules out.
    EVP_DigestUpdate(m_state->context, bytes, length);
}

QString Sha256::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_state->context, digest, &length);
    static const char digits[] = "0123456789abcdef";
    QString text(int(length) * 2, Qt::Uninitialized);
    for (unsigned int i = 0; i < length; ++i) {
        text[int(2 * i)] = QLatin1Char(digits[digest[i] >> 4]);
        text[int(2 * i + 1)] = QLatin1Char(digits[digest[i] & 0x0f]);
    }
    return text;
}
