#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace Provenance::Identity {

namespace {

constexpr long validFrom = -300;
constexpr long validFor = 31'536'000; // 365 days

using Name = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

Korvelo::Error failed(const char *what)
{
    return noSigner(QStringLiteral("couldn't make the ") + QLatin1String(what));
}

void addEntry(X509_NAME *name, int nid, int type, const QByteArray &value)
{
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

Name subject()
{
    return nameWith(QByteArrayLiteral("Korvelo"));
}

QByteArray derOf(const X509_NAME *name)
{
    unsigned char *bytes = nullptr;
    const int length = i2d_X509_NAME(name, &bytes);
    QByteArray der = length > 0 ? QByteArray(reinterpret_cast<const char *>(bytes), length) : QByteArray();
    OPENSSL_free(bytes);
    return der;
}

// 20 random bytes, leading zero bytes dropped, as a positive integer.
void setRandomSerial(X509 *certificate)
{
    unsigned char bytes[20];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw failed("serial number");
    std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_bin2bn(bytes, sizeof bytes, nullptr), BN_free);
    if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate)))
        throw failed("serial number");
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value),
                                                                              X509_EXTENSION_free);
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1)
        throw failed("certificate extensions");
}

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
    if (X509_sign(certificate, key, EVP_sha256()) <= 0)
        throw failed("certificate signature");
}

QString pemOf(X509 *certificate)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    char *data = nullptr;
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1)
        throw failed("certificate text");
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, length);
}

} // namespace

QString selfMadeChain(const Key &key)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> rootKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!rootKey)
        throw failed("test chain's root key");
    const Name rootName = nameWith(QByteArrayLiteral("Korvelo test signing (not trusted)"));
    const time_t now = time(nullptr);

    Certificate root = certificateFor(rootKey.get(), rootName.get(), rootName.get(), now);
    addExtension(root.get(), root.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(root.get(), root.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(root.get(), root.get(), NID_subject_key_identifier, "hash");
    signWith(root.get(), rootKey.get());

    Certificate leaf = certificateFor(key.handle(), rootName.get(), subject().get(), now);
    addExtension(leaf.get(), root.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(leaf.get(), root.get(), NID_key_usage, "critical,digitalSignature");
    // Document signing, then the C2PA claim-signing purpose.
    addExtension(leaf.get(), root.get(), NID_ext_key_usage, "1.3.6.1.5.5.7.3.36,1.3.6.1.4.1.62558.2.1");
    addExtension(leaf.get(), root.get(), NID_subject_key_identifier, "hash");
    addExtension(leaf.get(), root.get(), NID_authority_key_identifier, "keyid:always");
    signWith(leaf.get(), rootKey.get());

    return pemOf(leaf.get()) + pemOf(root.get());
}

QString certificateRequest()
{
    const Key signing = key();
    std::unique_ptr<X509_REQ, decltype(&X509_REQ_free)> request(X509_REQ_new(), X509_REQ_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!request || !bio || X509_REQ_set_version(request.get(), X509_REQ_VERSION_1) != 1
        || X509_REQ_set_subject_name(request.get(), subject().get()) != 1 || X509_REQ_set_pubkey(request.get(), signing.handle()) != 1
        || X509_REQ_sign(request.get(), signing.handle(), EVP_sha256()) <= 0 || PEM_write_bio_X509_REQ(bio.get(), request.get()) != 1)
        throw failed("certificate request");
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, length).chopped(1); // no line end after the last line
}

void installCertificate(const QString &pem, Source source)
{
    const QList<QByteArray> found = certificates(pem);
    if (found.isEmpty())
        throw Korvelo::Error(QStringLiteral("That file has no certificate in it."));
    const Key signing = key();
    if (!matches(pem, signing))
        throw Korvelo::Error(QStringLiteral("That certificate is for a different signing key, not this computer's. Nothing was changed."));
    const auto *bytes = reinterpret_cast<const unsigned char *>(found.first().constData());
    const Certificate leaf(d2i_X509(nullptr, &bytes, long(found.first().size())), X509_free);
    // Names compared as encoded: the same order and the same string types, not only letters.
    if (!leaf || derOf(X509_get_subject_name(leaf.get())) != derOf(subject().get()))
        throw Korvelo::Error(QStringLiteral("That certificate isn't issued to Korvelo (") + QLatin1String(organization) + QStringLiteral(", ")
                             + QLatin1String(country) + QStringLiteral("). Nothing was changed."));
    storeChain(pem, source);
}

bool isTestCertificate()
{
    return source() != Source::production;
}

} // namespace Provenance::Identity
