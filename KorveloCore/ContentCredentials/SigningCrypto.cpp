#include "KorveloCore/ContentCredentials/SigningCrypto.h"

#include "Platform/Process/LazyModule.h"

#include <stdexcept>

namespace SigningCrypto {

namespace {

// Looked up together on first use: a key may be freed as the program ends, when no
// module can be looked up any more, so its free entry must be known before any key is.
struct Entries
{
    EVP_PKEY *(*newKey)();
    EVP_PKEY *(*keyFromPkcs8)(const QByteArray &der);
    QByteArray (*pkcs8)(EVP_PKEY *key);
    void (*freeKey)(EVP_PKEY *key);
    QByteArray (*sign)(EVP_PKEY *key, const QByteArray &data);
    QByteArray (*publicKey)(EVP_PKEY *key);
    QByteArray (*certificatePublicKey)(const QByteArray &der);
    std::optional<QDateTime> (*certificateExpiry)(const QByteArray &der);
    QByteArray (*certificateDer)(const QByteArray &pemBlock);
    bool (*issuedToSubject)(const QByteArray &der);
    QString (*selfMadeChain)(EVP_PKEY *key);
    QString (*certificateRequest)(EVP_PKEY *key);
    OwnCertificate (*ownCertificate)(const QByteArray &file, const QString &password);
};

template<typename Function> Function *entry(const char *name)
{
    return LazyModule::function<Function>("korvelo-crypto", name);
}

// Null when the module or one of its entries is missing.
const Entries *module()
{
    static const Entries found{
        entry<EVP_PKEY *()>("korveloNewSigningKey"),
        entry<EVP_PKEY *(const QByteArray &)>("korveloSigningKeyFromPkcs8"),
        entry<QByteArray(EVP_PKEY *)>("korveloSigningKeyPkcs8"),
        entry<void(EVP_PKEY *)>("korveloFreeSigningKey"),
        entry<QByteArray(EVP_PKEY *, const QByteArray &)>("korveloSign"),
        entry<QByteArray(EVP_PKEY *)>("korveloSigningPublicKey"),
        entry<QByteArray(const QByteArray &)>("korveloCertificatePublicKey"),
        entry<std::optional<QDateTime>(const QByteArray &)>("korveloCertificateExpiry"),
        entry<QByteArray(const QByteArray &)>("korveloCertificateDer"),
        entry<bool(const QByteArray &)>("korveloIssuedToSubject"),
        entry<QString(EVP_PKEY *)>("korveloSelfMadeChain"),
        entry<QString(EVP_PKEY *)>("korveloCertificateRequest"),
        entry<OwnCertificate(const QByteArray &, const QString &)>("korveloOwnCertificate"),
    };
    const bool complete = found.newKey && found.keyFromPkcs8 && found.pkcs8 && found.freeKey && found.sign && found.publicKey
        && found.certificatePublicKey && found.certificateExpiry && found.certificateDer && found.issuedToSubject
        && found.selfMadeChain && found.certificateRequest && found.ownCertificate;
    return complete ? &found : nullptr;
}

// For what must throw rather than answer "none".
const Entries &required(const char *what)
{
    if (const Entries *found = module())
        return *found;
    throw std::runtime_error(what);
}

} // namespace

EVP_PKEY *newKey()
{
    const Entries *found = module();
    return found ? found->newKey() : nullptr;
}

EVP_PKEY *keyFromPkcs8(const QByteArray &der)
{
    const Entries *found = module();
    return found ? found->keyFromPkcs8(der) : nullptr;
}

// The key functions below are only ever given a key the module made, so it is there.
QByteArray pkcs8(EVP_PKEY *key)
{
    return module()->pkcs8(key);
}

void freeKey(EVP_PKEY *key)
{
    module()->freeKey(key);
}

QByteArray sign(EVP_PKEY *key, const QByteArray &data)
{
    return module()->sign(key, data);
}

QByteArray publicKey(EVP_PKEY *key)
{
    return module()->publicKey(key);
}

QByteArray certificatePublicKey(const QByteArray &der)
{
    const Entries *found = module();
    return found ? found->certificatePublicKey(der) : QByteArray();
}

std::optional<QDateTime> certificateExpiry(const QByteArray &der)
{
    const Entries *found = module();
    return found ? found->certificateExpiry(der) : std::nullopt;
}

QByteArray certificateDer(const QByteArray &pemBlock)
{
    const Entries *found = module();
    return found ? found->certificateDer(pemBlock) : QByteArray();
}

bool issuedToSubject(const QByteArray &der)
{
    const Entries *found = module();
    return found && found->issuedToSubject(der);
}

QString selfMadeChain(EVP_PKEY *key)
{
    return required("test chain").selfMadeChain(key);
}

OwnCertificate ownCertificate(const QByteArray &file, const QString &password)
{
    const Entries *found = module();
    return found ? found->ownCertificate(file, password) : OwnCertificate{OwnCertificate::Refusal::unreadable, {}, {}, {}};
}

QString certificateRequest(EVP_PKEY *key)
{
    return required("certificate request").certificateRequest(key);
}

} // namespace SigningCrypto
