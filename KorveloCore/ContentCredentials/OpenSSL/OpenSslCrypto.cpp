/*
 * Answers questions about certificates, signatures and time-stamps through OpenSSL. DER and PEM
 * come in as byte arrays, and Qt values and enum results go out, so no OpenSSL object crosses the
 * interface. Each call parses its input afresh and keeps nothing for the next one, which leaves
 * the calls without an order among them. Owning pointers free the OpenSSL objects on early
 * returns, and input that can't be read shows in the returned value. The functions with C linkage
 * at the end only forward to those in the namespace.
 */
#include "KorveloCore/ContentCredentials/OpenSSL/OpenSslCrypto.h"

#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/rsa.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace OpenSslCrypto {

using C2PA::Crypto::Signature;
using C2PA::Crypto::Subject;
using C2PA::Crypto::TimeStamp;
using C2PA::Crypto::Trust;
using C2PA::Crypto::Validity;

namespace {

// The freeing function is part of the type, so an Owned pointer needs no deleter argument and
// stores no function pointer. unique_ptr doesn't call the deleter for null, so a failed allocation
// or parse can be held as it is.
template <typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
template <typename T, void (*Free)(T *)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

using X509Ptr = Owned<X509, X509_free>;
using KeyPtr = Owned<EVP_PKEY, EVP_PKEY_free>;
using MdCtxPtr = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;
using StorePtr = Owned<X509_STORE, X509_STORE_free>;
using StoreCtxPtr = Owned<X509_STORE_CTX, X509_STORE_CTX_free>;
using BioPtr = Owned<BIO, BIO_free_all>;
using SigPtr = Owned<ECDSA_SIG, ECDSA_SIG_free>;

// Frees the certificates along with the stack. Freeing the stack alone would leak the ones that
// were pushed into it.
void freeChain(STACK_OF(X509) *chain)
{
    sk_X509_pop_free(chain, X509_free);
}
using ChainPtr = std::unique_ptr<STACK_OF(X509), decltype(&freeChain)>;

X509Ptr certificate(const QByteArray &der)
{
    // d2i_X509 moves the pointer it is given past what it has read, so it gets a local copy. Input
    // that doesn't parse gives a null pointer, which callers have to test.
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &bytes, long(der.size())));
}

QString entry(X509_NAME *name, int nid)
{
    // The search starts after index -1, that is at the beginning, so a name that repeats the
    // attribute yields its first entry.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return {};
    unsigned char *utf8 = nullptr;
    // The entry may be stored in one of several ASN.1 string types; this converts it to UTF-8 in a
    // buffer of its own, to be released with OPENSSL_free. A negative length means there is no
    // buffer to release.
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

// What a COSE algorithm number asks of the key and of the verification. An ecSize of 0 means the
// signature goes to OpenSSL as it came.
struct Scheme
{
    const EVP_MD *digest = nullptr;
    int keyType = 0;
    bool pss = false;
    int ecSize = 0; // bytes of r and of s
};

std::optional<Scheme> scheme(int coseAlgorithm)
{
    switch (coseAlgorithm) {
    case -7: return Scheme{EVP_sha256(), EVP_PKEY_EC, false, 32};
    case -35: return Scheme{EVP_sha384(), EVP_PKEY_EC, false, 48};
    // The curve for this one has 521 bits, and 65 bytes hold only 520, hence 66 bytes a number and
    // 132 for the signature.
    case -36: return Scheme{EVP_sha512(), EVP_PKEY_EC, false, 66};
    case -37: return Scheme{EVP_sha256(), EVP_PKEY_RSA, true, 0};
    case -38: return Scheme{EVP_sha384(), EVP_PKEY_RSA, true, 0};
    case -39: return Scheme{EVP_sha512(), EVP_PKEY_RSA, true, 0};
    // Ed25519 hashes as part of the signature scheme, so OpenSSL requires that no separate digest
    // be named.
    case -8: return Scheme{nullptr, EVP_PKEY_ED25519, false, 0};
    default: return std::nullopt;
    }
}

// Signing certificates for PSS often carry the key type that restricts an RSA key to PSS
// rather than the plain RSA one.
bool usableKeyType(int keyType, int wanted)
{
    return keyType == wanted || (wanted == EVP_PKEY_RSA && keyType == EVP_PKEY_RSA_PSS);
}

// The encoding the crypto library allocated, taken over; empty when encoding failed.
QByteArray takeEncoded(unsigned char *der, int length)
{
    // The i2d functions return a negative length on failure. The bytes are copied before the
    // buffer is released, and releasing null does nothing.
    QByteArray bytes = length > 0 ? QByteArray(reinterpret_cast<const char *>(der), length) : QByteArray();
    OPENSSL_free(der);
    return bytes;
}

// COSE writes an ECDSA signature as r and s of fixed width; the crypto library reads DER.
QByteArray derSignature(QByteArrayView raw, int width)
{
    // With a width of 32 only 64 bytes will do. The check also keeps the two reads below inside
    // the view.
    if (raw.size() != 2 * width)
        return {};
    SigPtr sig(ECDSA_SIG_new());
    BIGNUM *r = BN_bin2bn(reinterpret_cast<const unsigned char *>(raw.data()), width, nullptr);
    BIGNUM *s = BN_bin2bn(reinterpret_cast<const unsigned char *>(raw.data()) + width, width, nullptr);
    // Once ECDSA_SIG_set0 succeeds, the signature owns r and s and frees them. Until then they
    // belong to this function, so the failure branch frees both; BN_free accepts null.
    if (!sig || !r || !s || !ECDSA_SIG_set0(sig.get(), r, s)) {
        BN_free(r);
        BN_free(s);
        return {};
    }
    unsigned char *der = nullptr;
    const int length = i2d_ECDSA_SIG(sig.get(), &der);
    return takeEncoded(der, length);
}

// Reads a list of one entry per line. Trimming also drops the carriage return of Windows line
// ends, and blank lines and those starting with # don't count, so a text of comments alone is an
// empty list.
QStringList lines(const QByteArray &text)
{
    QStringList found;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith('#'))
            found.append(QString::fromUtf8(trimmed));
    }
    return found;
}

bool onAllowedList(X509 *leaf, const QByteArray &allowedList)
{
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!X509_digest(leaf, EVP_sha256(), hash, &length))
        return false;
    const QByteArray fingerprint(reinterpret_cast<const char *>(hash), int(length));
    for (const QString &line : lines(allowedList)) {
        // An entry may be the certificate's SHA-256 in Base64 or in hex. The readings can't be
        // confused: 64 hex digits read as Base64 would give 48 bytes, never the 32 of a
        // fingerprint.
        if (QByteArray::fromBase64(line.toLatin1()) == fingerprint || QByteArray::fromHex(line.toLatin1()) == fingerprint)
            return true;
    }
    return false;
}

// Whether the certificate names one of the usages (dotted OIDs) among its extended key
// usages; any certificate passes an empty list.
bool hasUsage(X509 *cert, const QByteArray &usages)
{
    const QStringList wanted = lines(usages);
    if (wanted.isEmpty())
        return true;
    // Null when the certificate has no such extension. The loop is then skipped and the answer is
    // no, since the list of wanted usages isn't empty here.
    auto *extended = static_cast<EXTENDED_KEY_USAGE *>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
    bool found = false;
    for (int i = 0; extended && i < sk_ASN1_OBJECT_num(extended) && !found; ++i) {
        char oid[128];
        // The final 1 asks for the dotted number. Without it OpenSSL would write the names it
        // knows, which would not match the dotted entries of the list.
        if (OBJ_obj2txt(oid, sizeof oid, sk_ASN1_OBJECT_value(extended, i), 1) > 0)
            found = wanted.contains(QString::fromLatin1(oid));
    }
    EXTENDED_KEY_USAGE_free(extended);
    return found;
}

// Every certificate of the PEM text goes into the store; text between them is ignored.
int addAnchors(X509_STORE *store, const QByteArray &pem)
{
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    int added = 0;
    while (X509 *anchor = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        // The store takes a reference of its own, so this one is released whether or not the
        // certificate was added. The count lets the caller tell a store without anchors.
        added += X509_STORE_add_cert(store, anchor) ? 1 : 0;
        X509_free(anchor);
    }
    return added;
}

time_t secondsOf(const QDateTime &time)
{
    return time_t(time.toSecsSinceEpoch());
}

QByteArray derOf(PKCS7 *token)
{
    unsigned char *der = nullptr;
    const int length = i2d_PKCS7(token, &der);
    return takeEncoded(der, length);
}

// The first time-stamps C2PA defined keep the authority's whole response, its status
// before the token; later ones the bare token.
QByteArray tokenOf(const QByteArray &stored)
{
    // A bare token starts with an object identifier where a response has its status, so it doesn't
    // parse as a response and is returned unchanged.
    const auto *bytes = reinterpret_cast<const unsigned char *>(stored.constData());
    const Owned<TS_RESP, TS_RESP_free> response(d2i_TS_RESP(nullptr, &bytes, long(stored.size())));
    // The token still belongs to the response, so it is encoded again while the response is alive.
    PKCS7 *token = response ? TS_RESP_get_token(response.get()) : nullptr;
    return token ? derOf(token) : stored;
}

// The TSTInfo the token's signer signed; empty when the signature doesn't hold.
QByteArray signedTimeStampInfo(const QByteArray &token)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(token.constData());
    const Owned<CMS_ContentInfo, CMS_ContentInfo_free> signedData(d2i_CMS_ContentInfo(nullptr, &bytes, long(token.size())));
    const BioPtr content(BIO_new(BIO_s_mem()));
    // Without certificates passed in, the signer's must be in the token. The flags leave its chain
    // out of this answer, and keep the content from being treated as text.
    if (!signedData || !content
        || CMS_verify(signedData.get(), nullptr, nullptr, nullptr, content.get(), CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1)
        return {};
    char *data = nullptr;
    const long length = BIO_get_mem_data(content.get(), &data);
    // The memory belongs to the BIO, so the bytes are copied out before it is freed on return.
    return QByteArray(data, int(length));
}

std::optional<QDateTime> timeOf(const TS_TST_INFO *info)
{
    struct tm parts = {};
    const ASN1_GENERALIZEDTIME *time = TS_TST_INFO_get_time(info);
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return std::nullopt;
    // struct tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2. The
    // time in the token is in UTC, so no local zone may enter here.
    const QDateTime utc(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday), QTime(parts.tm_hour, parts.tm_min, parts.tm_sec),
                        QTimeZone::utc());
    return utc.isValid() ? std::optional(utc) : std::nullopt;
}

// Hashes the stamped bytes with the digest the token itself names and compares the result with the
// hash in it. A digest OpenSSL doesn't know counts as no match.
bool imprintMatches(TS_TST_INFO *info, QByteArrayView stamped)
{
    TS_MSG_IMPRINT *imprint = TS_TST_INFO_get_msg_imprint(info);
    const ASN1_OBJECT *algorithm = nullptr;
    X509_ALGOR_get0(&algorithm, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(imprint));
    const EVP_MD *md = algorithm ? EVP_get_digestbyobj(algorithm) : nullptr;
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!md || !EVP_Digest(stamped.data(), size_t(stamped.size()), hash, &length, md, nullptr))
        return false;
    const ASN1_OCTET_STRING *message = TS_MSG_IMPRINT_get_msg(imprint);
    return QByteArrayView(ASN1_STRING_get0_data(message), ASN1_STRING_length(message))
        == QByteArrayView(hash, qsizetype(length));
}

} // namespace

std::optional<Subject> subject(const QByteArray &der)
{
    const X509Ptr cert = certificate(der);
    if (!cert)
        return std::nullopt;
    X509_NAME *name = X509_get_subject_name(cert.get());
    Subject found{entry(name, NID_organizationName), entry(name, NID_commonName), {}};
    if (BIGNUM *serial = ASN1_INTEGER_to_BN(X509_get_serialNumber(cert.get()), nullptr)) {
        char *hex = BN_bn2hex(serial);
        // BN_bn2hex writes whole bytes in capitals, so serial number 2748 comes out as 0ABC and is
        // kept as 0abc.
        found.serialNumber = QString::fromLatin1(hex).toLower();
        OPENSSL_free(hex);
        BN_free(serial);
    }
    return found;
}

// The token's signature is checked before its contents are decoded, so the time and the hash come
// from signed bytes. A token that fails there, or has no readable time, gives a default TimeStamp;
// mismatch is kept for a token that holds but was made for other bytes.
TimeStamp timeStamp(const QByteArray &token, QByteArrayView stamped)
{
    const QByteArray info = signedTimeStampInfo(tokenOf(token));
    const auto *bytes = reinterpret_cast<const unsigned char *>(info.constData());
    const Owned<TS_TST_INFO, TS_TST_INFO_free> decoded(info.isEmpty() ? nullptr : d2i_TS_TST_INFO(nullptr, &bytes, long(info.size())));
    const auto time = decoded ? timeOf(decoded.get()) : std::nullopt;
    if (!time)
        return {};
    if (!imprintMatches(decoded.get(), stamped))
        return {TimeStamp::Result::mismatch, {}};
    return {TimeStamp::Result::valid, *time};
}

Validity validity(const QByteArray &certificateDer, const QDateTime &time)
{
    const X509Ptr cert = certificate(certificateDer);
    if (!cert)
        return Validity::unreadable;
    time_t seconds = secondsOf(time);
    if (X509_cmp_time(X509_get0_notAfter(cert.get()), &seconds) < 0)
        return Validity::expired;
    // X509_cmp_time counts equal times as earlier, so a certificate is already valid in the very
    // second of its notBefore.
    if (X509_cmp_time(X509_get0_notBefore(cert.get()), &seconds) > 0)
        return Validity::notYetValid;
    return Validity::valid;
}

// The reverse of derSignature: DER in, r and s side by side out, width bytes each.
QByteArray rawSignature(QByteArrayView der, int width)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.data());
    SigPtr sig(d2i_ECDSA_SIG(nullptr, &bytes, long(der.size())));
    if (!sig)
        return {};
    QByteArray raw(2 * width, '\0');
    auto *out = reinterpret_cast<unsigned char *>(raw.data());
    // DER drops leading zeros, so a number may be shorter than its field: with width 32, an r of
    // 31 bytes gets one zero in front. A number too large for the width fails instead of being
    // cut.
    if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), out, width) != width || BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), out + width, width) != width)
        return {};
    return raw;
}

Signature verify(int coseAlgorithm, const QByteArray &certificateDer, QByteArrayView signed_, QByteArrayView signature)
{
    const auto wanted = scheme(coseAlgorithm);
    if (!wanted)
        return Signature::unsupportedAlgorithm;
    const X509Ptr cert = certificate(certificateDer);
    const KeyPtr key(cert ? X509_get_pubkey(cert.get()) : nullptr);
    // The algorithm number and the certificate come separately, so the key must be of the kind the
    // algorithm needs before anything is verified with it.
    if (!key || !usableKeyType(EVP_PKEY_get_base_id(key.get()), wanted->keyType))
        return Signature::badCertificate;
    QByteArray der;
    if (wanted->ecSize) {
        der = derSignature(signature, wanted->ecSize);
        if (der.isEmpty())
            return Signature::mismatch;
        // The view now points into der, which is why der is declared outside this block: it has to
        // live until the verification below.
        signature = der;
    }
    const MdCtxPtr context(EVP_MD_CTX_new());
    // Set by EVP_DigestVerifyInit and owned by context, so it must not be freed separately.
    EVP_PKEY_CTX *keyContext = nullptr;
    if (!context || EVP_DigestVerifyInit(context.get(), &keyContext, wanted->digest, nullptr, key.get()) != 1)
        return Signature::badCertificate;
    // COSE fixes these PSS parameters: a salt as long as the digest, 32 bytes for SHA-256, and the
    // same digest in the mask function. They have to be set after the initialisation and before
    // the verification.
    if (wanted->pss
        && (EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING) != 1
            || EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, RSA_PSS_SALTLEN_DIGEST) != 1
            || EVP_PKEY_CTX_set_rsa_mgf1_md(keyContext, wanted->digest) != 1))
        return Signature::badCertificate;
    // The one-shot call is needed because Ed25519 can't be fed in pieces. It returns 0 or a
    // negative number on failure, so only 1 may count as valid.
    const int result = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                                        size_t(signature.size()), reinterpret_cast<const unsigned char *>(signed_.data()),
                                        size_t(signed_.size()));
    return result == 1 ? Signature::valid : Signature::mismatch;
}

// Goes from the cheapest answer to the dearest: the leaf's usages, the allowed list, then a chain
// up to an anchor. The usages come first, so a listed certificate still needs a wanted one.
Trust trust(const QList<QByteArray> &chainDer, const QByteArray &anchorsPem, const QByteArray &allowedList,
            const QByteArray &usages, const QDateTime &time)
{
    if (chainDer.isEmpty())
        return Trust::invalid;
    const X509Ptr leaf = certificate(chainDer.first());
    if (!leaf || !hasUsage(leaf.get(), usages))
        return Trust::invalid;
    // A listed certificate is accepted by itself; anchors and time play no part in that answer.
    if (onAllowedList(leaf.get(), allowedList))
        return Trust::trusted;
    const StorePtr store(X509_STORE_new());
    ChainPtr intermediates(sk_X509_new_null(), &freeChain);
    if (!store || !intermediates)
        return Trust::invalid;
    for (qsizetype i = 1; i < chainDer.size(); ++i) {
        // A certificate that can't be read is left out rather than ending the check, as the chain
        // may be complete without it. The stack takes over ownership, hence the release.
        if (X509Ptr cert = certificate(chainDer[i]))
            sk_X509_push(intermediates.get(), cert.release());
    }
    // Without an anchor no chain can end well, so the answer is known before one is built.
    if (addAnchors(store.get(), anchorsPem) == 0)
        return Trust::untrusted;
    const StoreCtxPtr context(X509_STORE_CTX_new());
    // The context only borrows the store, the leaf and the intermediates. Being declared after
    // them, it is destroyed before them.
    if (!context || !X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()))
        return Trust::invalid;
    // hasUsage has already compared the leaf with the caller's list, so OpenSSL isn't asked to
    // apply a purpose of its own.
    X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_ANY);
    // Dates are judged at the caller's time instead of the present, so a chain that has since run
    // out can still pass for a moment when it was valid.
    X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(context.get()), secondsOf(time));
    if (X509_verify_cert(context.get()) == 1)
        return Trust::trusted;
    // Any other failure, a wrong signature by an authority of the same name included, means
    // the chain doesn't lead to an anchor.
    switch (X509_STORE_CTX_get_error(context.get())) {
    // Either error may come from a certificate further up the chain, not just the leaf. Both give
    // expired here, while validity tells the two apart for a single certificate.
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return Trust::expired;
    default:
        return Trust::untrusted;
    }
}

} // namespace OpenSslCrypto

// The module's entries for C2PA::Crypto.
extern "C" std::optional<C2PA::Crypto::Subject> korveloCertificateSubject(const QByteArray &der)
{
    // With C linkage the symbol name doesn't carry the parameter types, so the linker may not
    // notice when a declaration elsewhere differs. Change both sides together.
    return OpenSslCrypto::subject(der);
}

extern "C" C2PA::Crypto::TimeStamp korveloTimeStamp(const QByteArray &token, QByteArrayView stamped)
{
    return OpenSslCrypto::timeStamp(token, stamped);
}

extern "C" C2PA::Crypto::Validity korveloCertificateValidity(const QByteArray &certificateDer, const QDateTime &time)
{
    return OpenSslCrypto::validity(certificateDer, time);
}

extern "C" QByteArray korveloRawSignature(QByteArrayView der, int width)
{
    return OpenSslCrypto::rawSignature(der, width);
}

extern "C" C2PA::Crypto::Signature korveloVerifySignature(int coseAlgorithm, const QByteArray &certificateDer, QByteArrayView signed_,
                                            QByteArrayView signature)
{
    return OpenSslCrypto::verify(coseAlgorithm, certificateDer, signed_, signature);
}

// The order of chainDer matters: the first is taken as the signing certificate, and the rest serve
// only as candidates for building the chain.
extern "C" C2PA::Crypto::Trust korveloChainTrust(const QList<QByteArray> &chainDer, const QByteArray &anchorsPem,
                                   const QByteArray &allowedList, const QByteArray &usages, const QDateTime &time)
{
    return OpenSslCrypto::trust(chainDer, anchorsPem, allowedList, usages, time);
}
