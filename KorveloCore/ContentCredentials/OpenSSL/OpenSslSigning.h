#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

// The signing identity's keys and certificates through OpenSSL, inside the crypto module
// (LazyModule): only signing needs them. Reached through SigningCrypto, which documents
// each. What can't be made throws std::runtime_error naming it ("certificate name").
namespace OpenSslSigning {

EVP_PKEY *newKey();
EVP_PKEY *keyFromPkcs8(const QByteArray &der);
QByteArray pkcs8(EVP_PKEY *key);
void freeKey(EVP_PKEY *key);
QByteArray sign(EVP_PKEY *key, const QByteArray &data);
QByteArray publicKey(EVP_PKEY *key);
QByteArray certificatePublicKey(const QByteArray &der);
std::optional<QDateTime> certificateExpiry(const QByteArray &der);
QByteArray certificateDer(const QByteArray &pemBlock);
bool issuedToSubject(const QByteArray &der);
QString selfMadeChain(EVP_PKEY *key);
QString certificateRequest(EVP_PKEY *key);

} // namespace OpenSslSigning
