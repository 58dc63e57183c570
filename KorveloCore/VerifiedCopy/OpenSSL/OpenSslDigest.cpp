// The crypto module's digests, behind MessageDigest: the context is OpenSSL's own.
#include <QByteArray>

#include <openssl/evp.h>

#include <cstring>

namespace {

const EVP_MD *digestNamed(const char *algorithm)
{
    if (std::strcmp(algorithm, "sha256") == 0)
        return EVP_sha256();
    if (std::strcmp(algorithm, "sha384") == 0)
        return EVP_sha384();
    if (std::strcmp(algorithm, "sha512") == 0)
        return EVP_sha512();
    return nullptr;
}

} // namespace

// A context ready for data; null for an unknown algorithm or without memory.
extern "C" void *korveloDigestStart(const char *algorithm)
{
    const EVP_MD *md = digestNamed(algorithm);
    if (!md)
        return nullptr;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    if (context && EVP_DigestInit_ex(context, md, nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return nullptr;
    }
    return context;
}

// An update only fails on a context that was never initialised, which the start rules out.
extern "C" void korveloDigestAdd(void *context, const void *bytes, std::size_t length)
{
    EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(context), bytes, length);
}

// The digest, the context freed.
extern "C" QByteArray korveloDigestFinish(void *context)
{
    auto *md = static_cast<EVP_MD_CTX *>(context);
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool done = EVP_DigestFinal_ex(md, value, &length) == 1;
    EVP_MD_CTX_free(md);
    return done ? QByteArray(reinterpret_cast<const char *>(value), int(length)) : QByteArray();
}

extern "C" void korveloDigestDrop(void *context)
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(context));
}
