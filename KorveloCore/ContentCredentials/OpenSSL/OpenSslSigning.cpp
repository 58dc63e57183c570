// The signing identity's keys and certificates through OpenSSL, inside the crypto module
// (LazyModule): only signing needs them. Its entries are SigningCrypto's, which documents
// each; what can't be made throws std::runtime_error naming it ("certificate name").

#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"
#include "KorveloCore/ContentCredentials/SigningCrypto.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using Provenance::Identity::country;
using Provenance::Identity::organization;

// Both offsets count seconds from the moment certificateFor is given. With now at 1,000,000,000 a
// certificate runs from 999,999,700 to 1,031,536,000, so a verifier whose clock is up to five
// minutes behind already accepts it.
constexpr long validFrom = -300;
constexpr long validFor = 31'536'000; // 365 days

using Name = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// Takes over a buffer that an OpenSSL i2d function allocated: the bytes are copied out and the
// buffer freed, so the caller must not touch it again. A zero or negative length, which is how
// those functions report failure, gives an empty array.
QByteArray takeDer(unsigned char *bytes, int length)
{
    QByteArray der = length > 0 ? QByteArray(reinterpret_cast<const char *>(bytes), length) : QByteArray();
    OPENSSL_free(bytes);
    return der;
}

std::runtime_error failed(const char *what)
{
    return std::runtime_error(what);
}

void addEntry(X509_NAME *name, int nid, int type, const QByteArray &value)
{
    // The -1 appends after the entries already present and the 0 opens a new relative name, so the
    // order of calls becomes the encoded order.
    if (X509_NAME_add_entry_by_NID(name, nid, type, reinterpret_cast<const unsigned char *>(value.constData()), int(value.size()), -1, 0) != 1)
        throw failed("certificate name");
}

// Common name first, country last, one attribute to each relative name: the order and
// string types are part of what an installed certificate must match.
Name nameWith(const QByteArray &commonName)
{
    Name name(X509_NAME_new(), X509_NAME_free);
    addEntry(name.get(), NID_commonName, V_ASN1_UTF8STRING, commonName);
    addEntry(name.get(), NID_organizationName, V_ASN1_UTF8STRING, QByteArray(organization));
    addEntry(name.get(), NID_countryName, V_ASN1_PRINTABLESTRING, QByteArray(country));
    return name;
}

// The one name that the leaf of selfMadeChain, certificateRequest and issuedToSubject share.
// Changing it, or the organization or country behind it, makes issuedToSubject turn down
// certificates issued under the old name.
Name subject()
{
    return nameWith(QByteArrayLiteral("Korvelo"));
}

QByteArray derOf(const X509_NAME *name)
{
    // A null pointer makes i2d allocate the buffer itself, which takeDer then frees.
    unsigned char *bytes = nullptr;
    const int length = i2d_X509_NAME(name, &bytes);
    return takeDer(bytes, length);
}

// 20 random bytes, leading zero bytes dropped, as a positive integer.
void setRandomSerial(X509 *certificate)
{
    unsigned char bytes[20];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw failed("serial number");
    std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_bin2bn(bytes, sizeof bytes, nullptr), BN_free);
    // X509_get_serialNumber gives the certificate's own integer, which is filled in place, so
    // there is nothing to set or free afterwards.
    if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate)))
        throw failed("serial number");
}

// Adds one extension written in OpenSSL's configuration syntax, where a leading "critical," marks
// it critical. It must run before signWith, as the signature covers the extensions.
void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    // Some values are worked out from these two certificates: "hash" from the public key of
    // `certificate`, "keyid:always" from the subject key identifier of `issuer`. Both must
    // therefore be in place before the extension that needs them.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value),
                                                                              X509_EXTENSION_free);
    // X509_add_ext stores a copy, so the local extension is still freed here.
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1)
        throw failed("certificate extensions");
}

// Returns a certificate with names, key, validity and serial number but no signature. The caller
// adds the extensions and then calls signWith, in that order. `key` is the key being certified,
// not the one that signs.
Certificate certificateFor(EVP_PKEY *key, const X509_NAME *issuer, const X509_NAME *subject, time_t now)
{
    Certificate certificate(X509_new(), X509_free);
    if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1 || X509_set_issuer_name(certificate.get(), issuer) != 1
        || X509_set_subject_name(certificate.get(), subject) != 1 || X509_set_pubkey(certificate.get(), key) != 1
        || !X509_time_adj_ex(X509_getm_notBefore(certificate.get()), 0, validFrom, &now)
        || !X509_time_adj_ex(X509_getm_notAfter(certificate.get()), 0, validFor, &now))
        throw failed("certificate");
    setRandomSerial(certificate.get());
    return certificate;
}

void signWith(X509 *certificate, EVP_PKEY *key)
{
    // X509_sign returns the signature's length, with zero for failure, hence the comparison with 0
    // rather than 1.
    if (X509_sign(certificate, key, EVP_sha256()) <= 0)
        throw failed("certificate signature");
}

QString pemOf(X509 *certificate)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    char *data = nullptr;
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1)
        throw failed("certificate text");
    // `data` points into the BIO's own memory, so the text has to be copied into the QString
    // before the BIO is freed on return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, length);
}

// Null when the bytes don't decode as a certificate, so callers test the result before using it.
Certificate parsed(const QByteArray &der)
{
    // d2i moves the pointer it is given past what it read, so it gets a local one.
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    return Certificate(d2i_X509(nullptr, &bytes, long(der.size())), X509_free);
}

EVP_PKEY *newKey()
{
    return EVP_EC_gen("P-256");
}

// Gives a key only when it is an elliptic curve key on P-256, and null for everything else,
// including bytes that don't decode. The caller owns the result and releases it with freeKey.
EVP_PKEY *keyFromPkcs8(const QByteArray &der)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(d2i_AutoPrivateKey(nullptr, &bytes, long(der.size())), EVP_PKEY_free);
    if (!key || !EVP_PKEY_is_a(key.get(), "EC"))
        return nullptr;
    // OpenSSL's name for P-256 is "prime256v1". A group name too long for the buffer makes the
    // call fail, which ends in null like any other curve.
    char curve[32] = {};
    if (EVP_PKEY_get_utf8_string_param(key.get(), "group", curve, sizeof curve, nullptr) != 1 || qstrcmp(curve, "prime256v1") != 0)
        return nullptr;
    return key.release();
}

// The private key as unencrypted PKCS #8 DER, the form keyFromPkcs8 reads back; empty when it
// can't be encoded.
QByteArray pkcs8(EVP_PKEY *key)
{
    PKCS8_PRIV_KEY_INFO *info = EVP_PKEY2PKCS8(key);
    unsigned char *bytes = nullptr;
    const int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &bytes) : -1;
    PKCS8_PRIV_KEY_INFO_free(info);
    if (length <= 0)
        return {};
    QByteArray der(reinterpret_cast<const char *>(bytes), length);
    // Wipes OpenSSL's buffer before freeing it, because it holds the private key; takeDer would
    // free it with the key still in memory.
    OPENSSL_clear_free(bytes, size_t(length));
    return der;
}

void freeKey(EVP_PKEY *key)
{
    EVP_PKEY_free(key);
}

// ECDSA over the SHA-256 of `data`, as a DER sequence of two integers rather than a fixed-width
// pair. Failure gives an empty array, not an exception.
QByteArray sign(EVP_PKEY *key, const QByteArray &data)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const auto *input = reinterpret_cast<const unsigned char *>(data.constData());
    size_t length = 0;
    // Without an output buffer, EVP_DigestSign only reports the largest size the signature can
    // have.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, input, size_t(data.size())) != 1)
        return {};
    QByteArray signature(qsizetype(length), '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, input, size_t(data.size())) != 1)
        return {};
    // DER integers vary in length, so the signature may be shorter than the room made for it: a
    // P-256 one has at most 72 bytes and often 70 or 71. Without the cut, zero bytes would trail
    // it.
    signature.resize(qsizetype(length));
    return signature;
}

// Encoded as SubjectPublicKeyInfo, the same form certificatePublicKey returns, so the two results
// can be compared byte for byte.
QByteArray publicKey(EVP_PKEY *key)
{
    unsigned char *bytes = nullptr;
    const int length = i2d_PUBKEY(key, &bytes);
    return takeDer(bytes, length);
}

QByteArray certificatePublicKey(const QByteArray &der)
{
    const Certificate certificate = parsed(der);
    // X509_get0_pubkey lends the certificate's key without passing on ownership, so it must not be
    // freed here.
    return certificate ? publicKey(X509_get0_pubkey(certificate.get())) : QByteArray();
}

std::optional<QDateTime> certificateExpiry(const QByteArray &der)
{
    const Certificate certificate = parsed(der);
    struct tm end = {};
    if (!certificate || ASN1_TIME_to_tm(X509_get0_notAfter(certificate.get()), &end) != 1)
        return std::nullopt;
    // struct tm counts years from 1900 and months from 0: January 2030 arrives as 130 and 0 and
    // becomes 2030 and 1. Certificate times are in UTC.
    return QDateTime(QDate(end.tm_year + 1900, end.tm_mon + 1, end.tm_mday), QTime(end.tm_hour, end.tm_min, end.tm_sec), QTimeZone::utc());
}

// Decodes the first certificate block in the text and encodes it as DER. Text without a readable
// one leaves the length at -1, which takeDer turns into an empty array.
QByteArray certificateDer(const QByteArray &pemBlock)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pemBlock.constData(), int(pemBlock.size())), BIO_free);
    const Certificate certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
    unsigned char *bytes = nullptr;
    const int length = certificate ? i2d_X509(certificate.get(), &bytes) : -1;
    return takeDer(bytes, length);
}

// Makes a new root key, a root certificate for it and a leaf for `key` signed by that root. The
// root key is freed on return, so no further certificate can be issued under this root; each call
// makes a different one.
QString selfMadeChain(EVP_PKEY *key)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> rootKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!rootKey)
        throw failed("test chain's root key");
    const Name rootName = nameWith(QByteArrayLiteral("Korvelo test signing (not trusted)"));
    const time_t now = time(nullptr);

    Certificate root = certificateFor(rootKey.get(), rootName.get(), rootName.get(), now);
    // A path length of 0 lets this root issue end certificates but no further authorities.
    addExtension(root.get(), root.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(root.get(), root.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Has to be there before the leaf's authority key identifier is made, which copies it.
    addExtension(root.get(), root.get(), NID_subject_key_identifier, "hash");
    signWith(root.get(), rootKey.get());

    // The leaf carries the same subject as a certificate request, so issuedToSubject holds for it
    // too.
    Certificate leaf = certificateFor(key, rootName.get(), subject().get(), now);
    addExtension(leaf.get(), root.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(leaf.get(), root.get(), NID_key_usage, "critical,digitalSignature");
    // Document signing, then the C2PA claim-signing purpose.
    addExtension(leaf.get(), root.get(), NID_ext_key_usage, "1.3.6.1.5.5.7.3.36,1.3.6.1.4.1.62558.2.1");
    addExtension(leaf.get(), root.get(), NID_subject_key_identifier, "hash");
    addExtension(leaf.get(), root.get(), NID_authority_key_identifier, "keyid:always");
    signWith(leaf.get(), rootKey.get());

    // Leaf first, then its issuer, the same order ownCertificate gives its chain.
    return pemOf(leaf.get()) + pemOf(root.get());
}

QString certificateRequest(EVP_PKEY *key)
{
    std::unique_ptr<X509_REQ, decltype(&X509_REQ_free)> request(X509_REQ_new(), X509_REQ_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // The conditions run from left to right: name and key have to be set before X509_REQ_sign,
    // which covers both. Signing with the key being certified shows the issuer that the requester
    // holds it.
    if (!request || !bio || X509_REQ_set_version(request.get(), X509_REQ_VERSION_1) != 1
        || X509_REQ_set_subject_name(request.get(), subject().get()) != 1 || X509_REQ_set_pubkey(request.get(), key) != 1
        || X509_REQ_sign(request.get(), key, EVP_sha256()) <= 0 || PEM_write_bio_X509_REQ(bio.get(), request.get()) != 1)
        throw failed("certificate request");
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, length).chopped(1); // no line end after the last line
}

// Names compared as encoded: the same order and the same string types, not only letters.
bool issuedToSubject(const QByteArray &der)
{
    // Only the subject is compared: key, issuer and expiry play no part. Bytes that aren't a
    // certificate give false.
    const Certificate leaf = parsed(der);
    return leaf && derOf(X509_get_subject_name(leaf.get())) == derOf(subject().get());
}


using SigningCrypto::OwnCertificate;
using Refusal = OwnCertificate::Refusal;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// What a file holds: the key and every certificate, in the file's order.
struct Bundle
{
    // Anything but none tells ownCertificate to stop before it looks at the key, which may then be
    // null.
    Refusal refusal = Refusal::none;
    Key key{nullptr, EVP_PKEY_free};
    std::vector<Certificate> certificates;
};

// The BIO reads the array's memory without copying it, so `bytes` must outlive it.
Bio memoryOf(const QByteArray &bytes)
{
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())), BIO_free);
}

Bundle pemBundle(const QByteArray &file, const QByteArray &password)
{
    Bundle found;
    // Each read skips the blocks of other kinds, so certificates and key may come in any order.
    Bio keys = memoryOf(file);
    // Without a callback, the last argument is taken as a null-terminated password. An empty
    // password still gives a non-null pointer, which matters: with null, OpenSSL would ask for one
    // on the terminal.
    found.key.reset(PEM_read_bio_PrivateKey(keys.get(), nullptr, nullptr, const_cast<char *>(password.constData())));
    // A second BIO starts again at the beginning, since the search for the key has used up the
    // first.
    Bio certificates = memoryOf(file);
    while (X509 *certificate = PEM_read_bio_X509(certificates.get(), nullptr, nullptr, nullptr))
        found.certificates.emplace_back(certificate, X509_free);
    // "ENCRYPTED" stands in the block header of an encrypted PKCS #8 key and in the Proc-Type line
    // of the older PEM form, so a key that is present but can't be opened is told apart from a
    // file without one.
    if (!found.key)
        found.refusal = file.contains("ENCRYPTED") ? Refusal::wrongPassword : Refusal::noKey;
    return found;
}

Bundle pkcs12Bundle(const QByteArray &file, const QByteArray &password)
{
    Bundle found;
    Bio bytes = memoryOf(file);
    const std::unique_ptr<PKCS12, decltype(&PKCS12_free)> archive(d2i_PKCS12_bio(bytes.get(), nullptr), PKCS12_free);
    if (!archive) {
        found.refusal = Refusal::unreadable;
        return found;
    }
    EVP_PKEY *key = nullptr;
    X509 *leaf = nullptr;
    STACK_OF(X509) *others = nullptr;
    // The archive's structure has already been decoded here, so a failure is put down to the
    // password.
    if (PKCS12_parse(archive.get(), password.constData(), &key, &leaf, &others) != 1) {
        found.refusal = Refusal::wrongPassword;
        return found;
    }
    found.key.reset(key);
    if (leaf)
        found.certificates.emplace_back(leaf, X509_free);
    // With no other certificates the stack may be null; sk_X509_num then returns -1 and the loop
    // doesn't run.
    for (int at = 0; at < sk_X509_num(others); ++at)
        found.certificates.emplace_back(sk_X509_value(others, at), X509_free);
    // Frees the list alone. The certificates in it now belong to `found`, and freeing them here as
    // well would release them twice.
    sk_X509_free(others);
    if (!found.key)
        found.refusal = Refusal::noKey;
    return found;
}

// One of these is enough. They are kept as dotted numbers because namesASigningPurpose compares
// them as text.
constexpr const char *signingPurposes[] = {
    "1.3.6.1.5.5.7.3.36",    // document signing
    "1.3.6.1.5.5.7.3.4",     // e-mail protection
    "1.3.6.1.4.1.62558.2.1", // C2PA claim signing
};

// False when the certificate has no extended key usage extension, and also when it lists only
// other purposes, such as the "any purpose" identifier.
bool namesASigningPurpose(X509 *certificate)
{
    auto *purposes = static_cast<EXTENDED_KEY_USAGE *>(X509_get_ext_d2i(certificate, NID_ext_key_usage, nullptr, nullptr));
    bool named = false;
    for (int at = 0; purposes && at < sk_ASN1_OBJECT_num(purposes); ++at) {
        char oid[80] = {};
        // The final 1 asks for dotted numbers even where OpenSSL knows a name; e-mail protection
        // would otherwise come back as words and never match.
        OBJ_obj2txt(oid, sizeof oid, sk_ASN1_OBJECT_value(purposes, at), 1);
        for (const char *purpose : signingPurposes)
            named = named || qstrcmp(oid, purpose) == 0;
    }
    EXTENDED_KEY_USAGE_free(purposes);
    return named;
}

bool meantForSigning(X509 *certificate)
{
    // A certificate without a key usage extension isn't restricted by it. With one, the digital
    // signature bit must be set: one that allows only key encipherment is turned down.
    const bool usageAllows = (X509_get_extension_flags(certificate) & EXFLAG_KUSAGE) == 0
        || (X509_get_key_usage(certificate) & KU_DIGITAL_SIGNATURE) != 0;
    return usageAllows && namesASigningPurpose(certificate);
}

QString commonName(X509 *certificate)
{
    char name[256] = {};
    // Gives -1 when the subject has no common name, which ends as an empty string. Names beyond
    // 255 bytes are cut to fit the buffer.
    const int length = X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name);
    return length > 0 ? QString::fromUtf8(name, length) : QString();
}

// The checks run from the file inwards, and the first that fails names the refusal: readable with
// this password, a P-256 key, a certificate for that key, and that certificate meant for signing.
// On success the key and chain come back as DER and PEM.
OwnCertificate ownCertificate(const QByteArray &file, const QString &password)
{
    const QByteArray secret = password.toUtf8();
    Bundle found = file.contains("-----BEGIN ") ? pemBundle(file, secret) : pkcs12Bundle(file, secret);
    if (found.refusal != Refusal::none)
        return {found.refusal, {}, {}, {}};
    // Encoding the key and reading it back runs it through keyFromPkcs8's curve check and yields
    // the very bytes that are returned. A key that can't be encoded gives empty bytes and so ends
    // as notP256.
    const QByteArray der = pkcs8(found.key.get());
    const Key p256(keyFromPkcs8(der), EVP_PKEY_free);
    if (!p256)
        return {Refusal::notP256, {}, {}, {}};
    // The leaf is found by its public key, not its position, as a PEM file may list its issuers
    // first.
    const auto leaf = std::find_if(found.certificates.begin(), found.certificates.end(),
                                   [&](const Certificate &c) { return X509_check_private_key(c.get(), p256.get()) == 1; });
    if (leaf == found.certificates.end())
        return {Refusal::noCertificateForKey, {}, {}, {}};
    if (!meantForSigning(leaf->get()))
        return {Refusal::notForSigning, {}, {}, {}};
    // The leaf goes first and the rest keep the file's order: root, leaf, intermediate becomes
    // leaf, root, intermediate.
    QString chain = pemOf(leaf->get());
    for (const Certificate &other : found.certificates)
        if (other.get() != leaf->get())
            chain += pemOf(other.get());
    return {Refusal::none, der, chain, commonName(leaf->get())};
}

} // namespace

// The module's entries for SigningCrypto.
extern "C" EVP_PKEY *korveloNewSigningKey()
{
    // The caller owns the key and gives it back through korveloFreeSigningKey.
    return newKey();
}

extern "C" EVP_PKEY *korveloSigningKeyFromPkcs8(const QByteArray &der)
{
    return keyFromPkcs8(der);
}

extern "C" QByteArray korveloSigningKeyPkcs8(EVP_PKEY *key)
{
    return pkcs8(key);
}

extern "C" void korveloFreeSigningKey(EVP_PKEY *key)
{
    freeKey(key);
}

extern "C" QByteArray korveloSign(EVP_PKEY *key, const QByteArray &data)
{
    return sign(key, data);
}

extern "C" QByteArray korveloSigningPublicKey(EVP_PKEY *key)
{
    return publicKey(key);
}

extern "C" QByteArray korveloCertificatePublicKey(const QByteArray &der)
{
    return certificatePublicKey(der);
}

extern "C" std::optional<QDateTime> korveloCertificateExpiry(const QByteArray &der)
{
    return certificateExpiry(der);
}

extern "C" QByteArray korveloCertificateDer(const QByteArray &pemBlock)
{
    return certificateDer(pemBlock);
}

extern "C" bool korveloIssuedToSubject(const QByteArray &der)
{
    return issuedToSubject(der);
}

extern "C" QString korveloSelfMadeChain(EVP_PKEY *key)
{
    return selfMadeChain(key);
}

extern "C" QString korveloCertificateRequest(EVP_PKEY *key)
{
    return certificateRequest(key);
}

extern "C" SigningCrypto::OwnCertificate korveloOwnCertificate(const QByteArray &file, const QString &password)
{
    return ownCertificate(file, password);
}
