#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The cryptography under the Content Credentials reader: digests, COSE signature checks
// and certificate chains. The crypto library works in the crypto module (OpenSslCrypto);
// any thread.
namespace C2PA::Crypto {

// A digest over data given piece by piece: "sha256", "sha384" or "sha512".
class Digest
{
public:
    explicit Digest(const QString &algorithm);
    ~Digest();
    Digest(const Digest &) = delete;
    Digest &operator=(const Digest &) = delete;

    // False for an algorithm this reader doesn't know.
    bool isValid() const;
    void add(QByteArrayView data);
    QByteArray result();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The digest of data; empty for an unknown algorithm.
QByteArray digest(const QString &algorithm, QByteArrayView data);

// Who a certificate names as its subject.
struct Subject
{
    QString organization;
    QString commonName;
    QString serialNumber; // hexadecimal
};

std::optional<Subject> subject(const QByteArray &der);

// What a time-stamp (RFC 3161, DER: a token, or the authority's whole response holding
// one) says of the bytes it was asked to stamp.
struct TimeStamp
{
    enum class Result { valid, mismatch, unreadable };
    Result result = Result::unreadable;
    QDateTime time; // UTC; when valid
};

// Checks that the authority's signature holds over the token (with the certificate the
// token carries; whether that authority is trusted is not asked) and that its message
// imprint is the digest of `stamped`.
TimeStamp timeStamp(const QByteArray &token, QByteArrayView stamped);

enum class Validity { valid, expired, notYetValid, unreadable };

// Whether the certificate was within its validity period at `time`.
Validity validity(const QByteArray &certificateDer, const QDateTime &time);

enum class Signature { valid, mismatch, unsupportedAlgorithm, badCertificate };

// Checks a COSE signature (ECDSA as r and s side by side, RSA-PSS or Ed25519) made with the
// key of the certificate; an RSA key may be a plain one or one restricted to PSS.
Signature verify(int coseAlgorithm, const QByteArray &certificateDer, QByteArrayView signed_, QByteArrayView signature);

// An ECDSA signature in DER (as the crypto library makes it) as COSE writes it: r and s
// side by side, each `width` bytes (32 for P-256). Empty for bytes that aren't one.
QByteArray rawSignature(QByteArrayView der, int width);

enum class Trust { trusted, untrusted, expired, invalid };

// Whether the leaf certificate, helped by the others of the chain, leads to one of the
// PEM anchors, or is itself on the allowed list (SHA-256 of its DER, base64 or hex, one a
// line). A leaf without one of the extended key usages listed in `usages` (dotted OIDs,
// one a line; none: any) is invalid. The chain is judged as it stood at `time`, when the
// signature was made.
Trust trust(const QList<QByteArray> &chainDer, const QByteArray &anchorsPem, const QByteArray &allowedList,
            const QByteArray &usages, const QDateTime &time);

} // namespace C2PA::Crypto
