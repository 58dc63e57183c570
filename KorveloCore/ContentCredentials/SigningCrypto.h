#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

// The signing identity's keys and certificates, made and read by the crypto library inside
// the crypto module (LazyModule), which a launch never loads. Entries are looked up on
// first use. Without the module no key is made or read and no certificate parses; what
// throws, throws std::runtime_error naming what couldn't be made ("certificate name").
namespace SigningCrypto {

// A new P-256 key; null when none could be made.
EVP_PKEY *newKey();
// The PKCS #8 bytes as a P-256 key; null for anything else (damaged, another curve).
EVP_PKEY *keyFromPkcs8(const QByteArray &der);
// The key's PKCS #8 bytes; empty when they can't be had.
QByteArray pkcs8(EVP_PKEY *key);
void freeKey(EVP_PKEY *key);

// ECDSA with SHA-256 over `data`, DER; empty when the key couldn't sign.
QByteArray sign(EVP_PKEY *key, const QByteArray &data);
// The public key as a SubjectPublicKeyInfo, DER: what a certificate for it carries.
QByteArray publicKey(EVP_PKEY *key);

// The same of a certificate (DER); empty for one that doesn't parse.
QByteArray certificatePublicKey(const QByteArray &der);
// When the certificate (DER) stops being valid; none for one that doesn't parse.
std::optional<QDateTime> certificateExpiry(const QByteArray &der);
// One PEM "CERTIFICATE" block as DER; empty when it doesn't parse.
QByteArray certificateDer(const QByteArray &pemBlock);
// Whether the certificate (DER) names Provenance::Identity's expected subject, as encoded:
// the same order and string types, not only letters.
bool issuedToSubject(const QByteArray &der);

// A certificate and key of the user's own, as read from a file: PEM text holding the key
// and the certificates, or PKCS #12 (opened with `password`, which PEM uses for an
// encrypted key). The certificate for the key must be meant for signing documents: its
// key purposes name document signing, e-mail protection or C2PA claim signing, and a key
// usage, when given, allows digital signatures.
struct OwnCertificate
{
    enum class Refusal { none, unreadable, wrongPassword, noKey, notP256, noCertificateForKey, notForSigning };
    Refusal refusal = Refusal::none;
    QByteArray keyPkcs8; // the key, PKCS #8
    QString chain;       // PEM: the certificate for the key first, then the file's others in its order
    QString signer;      // the certificate's common name
};
OwnCertificate ownCertificate(const QByteArray &file, const QString &password);

// Provenance::Identity::selfMadeChain and certificateRequest, for the key. Throw.
QString selfMadeChain(EVP_PKEY *key);
QString certificateRequest(EVP_PKEY *key);

} // namespace SigningCrypto
