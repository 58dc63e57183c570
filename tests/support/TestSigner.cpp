/*
 * Signs JPEG, TIFF, PNG, WebP and BMFF data with C2PA manifests under a throwaway certificate
 * chain, with options that alter chosen hashes, headers, signatures and time-stamps. The
 * constructor makes a P-256 root and a leaf with the requested kind of key, which Private holds
 * until the destructor frees them. The sign methods pass a callback to the C2PA binding helpers:
 * it receives the file's hash binding, and manifestStore() and manifest() turn that into a claim
 * signed by the leaf and, if asked, time-stamped under the root. For an update, updated() then
 * adds further manifests behind the first.
 */
#include "tests/support/TestSigner.h"

#include "tests/support/FixedTime.h"
#include "tests/support/TiffIfd.h"

#include "KorveloCore/ContentCredentials/C2PA.h"
#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"
#include "KorveloCore/ContentCredentials/C2PA_Embed.h"
#include "KorveloCore/ContentCredentials/C2PA_Manifest.h"
#include "KorveloCore/FileFormats/Jumbf.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QTimeZone>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

namespace {

// Returns the certificate in DER, the form that the COSE header carries and leafHash() hashes.
QByteArray der(X509 *cert)
{
    // Starting from a null pointer makes i2d_X509 allocate the buffer, which has to be released
    // here once copied.
    unsigned char *bytes = nullptr;
    const int length = i2d_X509(cert, &bytes);
    QByteArray out(reinterpret_cast<const char *>(bytes), length);
    OPENSSL_free(bytes);
    return out;
}

// Makes a key whose own type is RSA-PSS, which limits it to PSS signatures, unlike the plain RSA
// key of Key::rsaPss. The result stays null when a step fails, and the constructor reports that.
EVP_PKEY *pssOnlyKey()
{
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA-PSS", nullptr);
    if (EVP_PKEY_keygen_init(context) == 1 && EVP_PKEY_CTX_set_rsa_keygen_bits(context, 2048) == 1)
        EVP_PKEY_keygen(context, &key);
    EVP_PKEY_CTX_free(context);
    return key;
}

// The caller owns the key. Key::rsaPss gets an ordinary RSA key; its PSS padding is chosen later,
// in Private::sign().
EVP_PKEY *makeKey(TestSigner::Key key)
{
    switch (key) {
    case TestSigner::Key::p256: return EVP_EC_gen("P-256");
    case TestSigner::Key::p384: return EVP_EC_gen("P-384");
    case TestSigner::Key::p521: return EVP_EC_gen("P-521");
    case TestSigner::Key::rsaPss: return EVP_RSA_gen(2048);
    case TestSigner::Key::rsaPssOnly: return pssOnlyKey();
    case TestSigner::Key::ed25519: return EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    }
    return nullptr;
}

// The value is in OpenSSL's configuration syntax, where a leading "critical," marks the extension
// as critical.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext stores a copy, so the extension is still ours to free; -1 puts it after those
    // already there.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// Every certificate is valid from long before any time-stamp a test states; a leaf may
// expire early, to stand for one that has lapsed since it signed.
X509 *makeCertificate(EVP_PKEY *key, EVP_PKEY *issuerKey, X509 *issuer, const QString &organization,
                      const QString &commonName, long serial, const char *usage = "emailProtection",
                      const QDateTime &expires = {})
{
    X509 *cert = X509_new();
    // X.509 versions count from zero: 2 means version 3, which extensions need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    ASN1_TIME_set(X509_getm_notBefore(cert), time_t(QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch()));
    // Without an expiry date the certificate ends 3600 * 24 * 365 = 31,536,000 seconds, or 365
    // days, from now.
    if (expires.isValid())
        ASN1_TIME_set(X509_getm_notAfter(cert), time_t(expires.toSecsSinceEpoch()));
    else
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(organization.toUtf8().constData()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(commonName.toUtf8().constData()), -1, -1, 0);
    // A root names itself as issuer, so its subject has to be filled in before this line.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509 *signer = issuer ? issuer : cert;
    // With an issuer this is an end certificate that may sign data but no certificates; without
    // one it is a root, which may sign certificates and revocation lists.
    if (issuer) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert, signer, NID_ext_key_usage, usage);
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    const bool ed = EVP_PKEY_get_base_id(issuerKey) == EVP_PKEY_ED25519;
    // The signature covers the fields and extensions set above, so signing comes last. Ed25519
    // hashes internally and takes no separate digest.
    X509_sign(cert, issuerKey, ed ? nullptr : EVP_sha256());
    return cert;
}

// An RFC 3161 token over `data` stating `when`, from a time-stamp authority under `ca`.
QByteArray timeStampToken(const QByteArray &data, const QDateTime &when, EVP_PKEY *caKey, X509 *ca)
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    // OpenSSL accepts a time-stamp signer only when time-stamping is its sole extended usage, and
    // RFC 3161 wants that extension critical.
    X509 *cert = makeCertificate(key, caKey, ca, QStringLiteral("Test Authority"), QStringLiteral("Test Clock"), 3,
                                 "critical,timeStamping");
    TS_MSG_IMPRINT *imprint = TS_MSG_IMPRINT_new();
    X509_ALGOR *algorithm = X509_ALGOR_new();
    X509_ALGOR_set0(algorithm, OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
    TS_MSG_IMPRINT_set_algo(imprint, algorithm); // keeps a copy
    X509_ALGOR_free(algorithm);
    // The digest has to be the one named in the imprint's algorithm above, SHA-256.
    const QByteArray hash = C2PA::sha256(data);
    TS_MSG_IMPRINT_set_msg(imprint, reinterpret_cast<unsigned char *>(const_cast<char *>(hash.constData())), int(hash.size()));
    TS_REQ *request = TS_REQ_new();
    TS_REQ_set_version(request, 1);
    TS_REQ_set_msg_imprint(request, imprint);
    // Asks for the authority's certificate inside the token, so that a reader can check the token
    // without getting it elsewhere.
    TS_REQ_set_cert_req(request, 1);
    // TS_RESP_create_response reads an encoded request from a BIO, so the request goes through
    // memory as if it had been sent.
    BIO *requestBio = BIO_new(BIO_s_mem());
    i2d_TS_REQ_bio(requestBio, request);

    TS_RESP_CTX *context = TS_RESP_CTX_new();
    TS_RESP_CTX_set_signer_cert(context, cert);
    TS_RESP_CTX_set_signer_key(context, key);
    // The request names no policy, so the response needs a default one. The final 1 makes
    // OBJ_txt2obj read numbers only, not names.
    ASN1_OBJECT *policy = OBJ_txt2obj("1.2.3.4.1", 1);
    TS_RESP_CTX_set_def_policy(context, policy);
    // A request whose imprint uses a digest not added here would be rejected.
    TS_RESP_CTX_add_md(context, EVP_sha256());
    // The time callback is handed a pointer to this variable, so it must live until the response
    // has been made.
    qint64 seconds = when.toSecsSinceEpoch();
    TS_RESP_CTX_set_time_cb(context, fixedTime, &seconds);
    TS_RESP *response = TS_RESP_create_response(context, requestBio);
    QByteArray token;
    // The token belongs to the response and is null when the request was rejected. It is encoded
    // before TS_RESP_free takes it away, and isn't freed by itself.
    if (PKCS7 *signedData = response ? TS_RESP_get_token(response) : nullptr) {
        unsigned char *bytes = nullptr;
        const int length = i2d_PKCS7(signedData, &bytes);
        token = QByteArray(reinterpret_cast<const char *>(bytes), length);
        OPENSSL_free(bytes);
    }
    TS_RESP_free(response);
    TS_RESP_CTX_free(context);
    ASN1_OBJECT_free(policy);
    BIO_free(requestBio);
    TS_REQ_free(request);
    TS_MSG_IMPRINT_free(imprint);
    X509_free(cert);
    EVP_PKEY_free(key);
    if (token.isEmpty())
        ADD_FAILURE() << "could not make the time-stamp token";
    return token;
}

} // namespace

// The keys and certificates are plain OpenSSL pointers with no destructor here: TestSigner's
// destructor frees them.
struct TestSigner::Private
{
    Key key;
    EVP_PKEY *caKey = nullptr;
    EVP_PKEY *leafKey = nullptr;
    X509 *ca = nullptr;
    X509 *leaf = nullptr;

    // The COSE algorithm number for the protected header. It has to agree with the digest and
    // padding in sign(): -7, for example, means ECDSA with SHA-256. Both RSA kinds share -37, as
    // their signatures are made the same way.
    int algorithm() const
    {
        switch (key) {
        case Key::p256: return -7;
        case Key::p384: return -35;
        case Key::p521: return -36;
        case Key::rsaPss:
        case Key::rsaPssOnly: return -37;
        case Key::ed25519: return -8;
        }
        return 0;
    }

    // Signs with the leaf key and returns the signature in the form COSE stores.
    QByteArray sign(const QByteArray &data) const
    {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_PKEY_CTX *keyContext = nullptr;
        const EVP_MD *md = key == Key::ed25519 ? nullptr : key == Key::p384 ? EVP_sha384() : key == Key::p521 ? EVP_sha512() : EVP_sha256();
        EVP_DigestSignInit(context, &keyContext, md, nullptr, leafKey);
        // COSE's PSS algorithms use a salt as long as the digest, 32 bytes for SHA-256. The key
        // context belongs to the digest context, so it is set up after the init call and not freed
        // separately.
        if (key == Key::rsaPss || key == Key::rsaPssOnly) {
            EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING);
            EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, RSA_PSS_SALTLEN_DIGEST);
        }
        size_t length = 0;
        // With no output buffer this call just reports the largest possible size. An ECDSA
        // signature in DER can come out shorter, hence the resize after the real call.
        EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        QByteArray signature(qsizetype(length), '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        signature.resize(qsizetype(length));
        EVP_MD_CTX_free(context);
        // COSE wants the two ECDSA numbers at a fixed width instead of DER. P-521 needs 66 bytes
        // each, since 521 bits fill 65 bytes and one bit more. Other key types ignore the width.
        const int width = key == Key::p256 ? 32 : key == Key::p384 ? 48 : 66;
        return isEc() ? C2PA::Crypto::rawSignature(signature, width) : signature;
    }

    bool isEc() const { return key == Key::p256 || key == Key::p384 || key == Key::p521; }

    // The data hash of the bytes around the store (and an overhang past it).
    static C2PA::NewAssertion dataBinding(const Options &options, const QByteArray &dataHash, qint64 exclusionStart, qint64 exclusionLength)
    {
        C2PA::NewAssertion binding = C2PA::dataHash(exclusionStart, exclusionLength, dataHash);
        QCborMap hashed = binding.data.toMap();
        // The second exclusion starts on the last byte of the first, so the two overlap by one.
        // With a store at 100 of length 50 and an overhang of 10, it starts at 149 with length 11
        // and ends just before 160, ten bytes past the store.
        if (options.exclusionOverhang > 0) {
            QCborArray exclusions = hashed.value(QStringLiteral("exclusions")).toArray();
            exclusions.append(QCborMap{{QStringLiteral("start"), exclusionStart + exclusionLength - 1},
                                       {QStringLiteral("length"), options.exclusionOverhang + 1}});
            hashed.insert(QStringLiteral("exclusions"), exclusions);
        }
        // manifest() drops the claim's alg under the same option, so neither place names the hash.
        if (options.unnamedHashAlgorithm)
            hashed.remove(QStringLiteral("alg"));
        return {binding.label, hashed};
    }

    QByteArray manifestStore(const Options &options, const C2PA::NewAssertion &binding) const
    {
        QList<C2PA::NewAssertion> assertions = options.assertions;
        // The binding goes last, so wrongAssertionHash, which spoils the first reference, hits the
        // caller's own assertion if there is one and the binding otherwise.
        assertions.append(binding);
        return C2PA::storeBox(manifest(options, "c2ma", options.manifestLabel, assertions));
    }

    // Rebuilds a parsed box with its header, since hashing and nesting a manifest need the whole
    // box.
    static QByteArray boxBytes(const Jumbf::Box &box) { return Jumbf::box(box.type, box.payload); }

    // Describes another manifest as an ingredient, pointing to it by its label and a hash of its
    // box; a later change to that box would break the reference.
    static C2PA::NewAssertion ingredient(const QString &title, const QString &relationship, const QByteArray &manifestBox)
    {
        const QString url = QStringLiteral("self#jumbf=/c2pa/") + C2PA::manifestLabel(manifestBox);
        QCborMap ingredient{{QStringLiteral("dc:title"), title},
                            {QStringLiteral("relationship"), relationship},
                            {QStringLiteral("activeManifest"), C2PA::hashedUri(url, manifestBox)}};
        // The reference reader counts an ingredient as the update's parent only when it also
        // names the parent's signature.
        const auto parsed = Jumbf::boxes(manifestBox);
        // The signature is added only when the bytes parse as exactly one box that has such a
        // child; otherwise the ingredient goes without it.
        if (const Jumbf::Box *signature = parsed && parsed->size() == 1 ? parsed->first().child(QStringLiteral("c2pa.signature")) : nullptr)
            ingredient.insert(QStringLiteral("claimSignature"), C2PA::hashedUri(url + QStringLiteral("/c2pa.signature"), signature->payload));
        return {QStringLiteral("c2pa.ingredient.v3"), ingredient};
    }

    // The signed store with the update manifests added: the first manifest stays as it was.
    QByteArray updated(const QByteArray &store, const Options &options) const
    {
        // Takes the store's first manifest, the one that manifestStore() made.
        const QByteArray parent = boxBytes(Jumbf::superbox(store, QStringLiteral("c2pa")).value_or(Jumbf::Box()).boxes.value(0));
        QList<C2PA::NewAssertion> ingredients{ingredient(QStringLiteral("signed.jpg"), QStringLiteral("parentOf"), parent)};
        QByteArray component;
        if (options.componentBeforeUpdate) {
            // A complete signed manifest for some other picture, bound to a hash of unrelated
            // bytes, so it doesn't describe the signed file.
            component = manifest(options, "c2ma", QStringLiteral("urn:uuid:6b5f9f38-95b6-4c1a-a4f5-08c2c7a9e003"),
                                 {C2PA::dataHash(0, 0, C2PA::sha256("another picture"))});
            C2PA::NewAssertion taken = ingredient(QStringLiteral("logo.png"), QStringLiteral("componentOf"), component);
            // References address assertions by label, so a second ingredient in the same manifest
            // needs a label of its own.
            taken.label += QStringLiteral("__1");
            ingredients.append(taken);
        }
        // The update manifest comes last because C2PA takes the last manifest in a store as the
        // active one. signBmff() relies on the parent coming first.
        return C2PA::storeBox(parent + component
                              + manifest(options, "c2um", QStringLiteral("urn:uuid:6b5f9f38-95b6-4c1a-a4f5-08c2c7a9e002"), ingredients));
    }

    QByteArray protectedHeader(const Options &options) const
    {
        // The chain holds just the leaf; a verifier has to get the root by other means, such as
        // anchorPem().
        const QByteArray keys = C2PA::protectedHeader(algorithm(), {der(leaf)});
        if (options.statedAlgorithm.isUndefined())
            return keys;
        constexpr qint64 coseAlgorithm = 1;
        QCborMap header = QCborValue::fromCbor(keys).toMap();
        // An undefined option keeps the true algorithm, null removes the entry, and another value
        // replaces it, while sign() goes on using the real key's algorithm.
        if (options.statedAlgorithm.isNull())
            header.remove(coseAlgorithm);
        else
            header.insert(coseAlgorithm, options.statedAlgorithm);
        return header.toCborValue().toCbor();
    }

    // Builds and signs one manifest box of the given type. The options that alter hashes, headers
    // or signatures work here, so they also affect the update and component manifests.
    QByteArray manifest(const Options &options, const char *type, const QString &label, const QList<C2PA::NewAssertion> &assertions) const
    {
        QList<QByteArray> payloads;
        QCborArray references;
        for (const C2PA::NewAssertion &assertion : assertions) {
            payloads.append(C2PA::assertionPayload(assertion));
            QCborMap reference = C2PA::hashedUri(QStringLiteral("self#jumbf=c2pa.assertions/") + assertion.label, payloads.last());
            // Comparing addresses picks out the first assertion, as the loop variable refers into
            // the list. Flipping the lowest bit, 0xA4 to 0xA5 say, leaves a hash of the right
            // length that no longer matches.
            if (options.wrongAssertionHash && &assertion == &assertions.first()) {
                QByteArray hash = reference.value(QStringLiteral("hash")).toByteArray();
                hash[0] = char(hash[0] ^ 1);
                reference.insert(QStringLiteral("hash"), hash);
            }
            // The payload was already added above, so the binding is still in the manifest but the
            // claim doesn't mention it.
            if (options.unlistedBinding && assertion.label == QLatin1String("c2pa.hash.data"))
                continue;
            references.append(reference);
        }
        // The instance ID is a new random UUID on each call, so building the same manifest twice
        // gives different claim bytes.
        QCborMap claim{
            {QStringLiteral("claim_generator_info"), QCborMap{{QStringLiteral("name"), QStringLiteral("Korvelo")}, {QStringLiteral("version"), QStringLiteral("0.1")}}},
            {QStringLiteral("instanceID"), QStringLiteral("xmp:iid:") + QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {QStringLiteral("signature"), QStringLiteral("self#jumbf=c2pa.signature")},
            {QStringLiteral("created_assertions"), references},
            {QStringLiteral("alg"), QStringLiteral("sha256")},
            {QStringLiteral("dc:format"), options.format},
        };
        if (options.unnamedHashAlgorithm)
            claim.remove(QStringLiteral("alg"));
        // Encoded once, so that the bytes signed, the bytes time-stamped and the bytes stored are
        // the same.
        const QByteArray claimBytes = claim.toCborValue().toCbor();
        C2PA::Cose cose;
        // The protected header is part of what gets signed, so it has to be in place before
        // toBeSigned().
        cose.protectedHeader = protectedHeader(options);
        cose.signature = sign(C2PA::toBeSigned(cose, claimBytes));
        // One bit is flipped after signing: the signature keeps its length but no longer verifies.
        // A time-stamp over the signature, made below, covers the changed bytes.
        if (options.brokenSignature)
            cose.signature[5] = char(cose.signature[5] ^ 0x10);
        QCborMap unprotected;
        if (options.timeStamp.isValid()) {
            // A first-generation time-stamp stamps the countersignature structure over the
            // claim; a second-generation one over the signature as a CBOR byte string.
            cose.stampsSignature = options.timeStampV2 && !options.timeStampElsewhere;
            // A stamp made elsewhere covers other claim bytes. It uses the first-generation form
            // even under the sigTst2 name, since the second form stamps the signature instead.
            const QByteArray stamped = C2PA::timeStamped(cose, options.timeStampElsewhere ? QByteArray("another claim") : claimBytes);
            const QByteArray value = options.timeStampMalformed ? QByteArray("\x30\x03\x02\x01\x05", 5)
                                                                : timeStampToken(stamped, options.timeStamp, caKey, ca);
            const QCborMap token{{QStringLiteral("val"), value}};
            // The token goes into the unprotected header, because it may cover the signature and
            // so can't be covered by it.
            unprotected.insert(QLatin1String(options.timeStampV2 ? "sigTst2" : "sigTst"),
                               QCborMap{{QStringLiteral("tstTokens"), QCborArray{token}}});
        }
        return C2PA::manifestBox(type, label, payloads, claimBytes, C2PA::coseSign1(cose.protectedHeader, unprotected, cose.signature));
    }
};

TestSigner::TestSigner(Key key, const QString &organization, const QString &commonName, const QDateTime &expires)
    : d(std::make_unique<Private>())
{
    d->key = key;
    d->caKey = EVP_EC_gen("P-256");
    // The root is signed with its own key and must exist before the leaf, which copies its issuer
    // name from it. Serials 1, 2 and 3 go to root, leaf and time-stamp authority.
    d->ca = makeCertificate(d->caKey, d->caKey, nullptr, QStringLiteral("Test Authority"), QStringLiteral("Test Root"), 1);
    d->leafKey = makeKey(key);
    d->leaf = makeCertificate(d->leafKey, d->caKey, d->ca, organization, commonName, 2, "emailProtection", expires);
    // This marks the test as failed without ending it.
    if (!d->caKey || !d->leafKey || !d->ca || !d->leaf)
        ADD_FAILURE() << "could not make the test certificates";
}

// The certificates hold their own references to their public keys, and OpenSSL's free functions
// accept null, so the order doesn't matter and a half-made signer can be destroyed.
TestSigner::~TestSigner()
{
    X509_free(d->leaf);
    X509_free(d->ca);
    EVP_PKEY_free(d->leafKey);
    EVP_PKEY_free(d->caKey);
}

QByteArray TestSigner::anchorPem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, d->ca);
    char *data = nullptr;
    // The data pointer leads into the BIO's own memory, so the text is copied before the BIO is
    // freed.
    const long length = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(length));
    BIO_free(bio);
    return pem;
}

// Base64 of the SHA-256 of the leaf's DER: 32 bytes become 44 characters, padding included.
QByteArray TestSigner::leafHash() const
{
    return C2PA::sha256(der(d->leaf)).toBase64();
}

QByteArray TestSigner::sign(const Options &options, const std::function<C2PA::Embedded(const QByteArray &)> &embed) const
{
    try {
        // Keeps the store the callback built last, for the update to extend.
        QByteArray store;
        // boundByDataHash supplies the excluded range and the hash of the rest. The overhang
        // passed here must equal the one dataBinding() writes, or the hash and the stated
        // exclusions would disagree.
        const QByteArray file = C2PA::boundByDataHash(
            [&](qint64 start, qint64 length, const QByteArray &hash) {
                store = d->manifestStore(options, Private::dataBinding(options, hash, start, length));
                return store;
            },
            embed, options.exclusionOverhang);
        // The update comes later: the store grows where it lies, the first manifest's data
        // hash left as it was signed.
        return options.update ? embed(d->updated(store, options)).file : file;
    } catch (const C2PA::Error &error) {
        // A C2PA error fails the test and gives an empty file instead of leaving the method as an
        // exception.
        ADD_FAILURE() << error.what();
        return {};
    }
}

QByteArray TestSigner::signJpeg(const QByteArray &jpeg, const Options &options) const
{
    return sign(options, [&](const QByteArray &store) { return C2PA::embedJpeg(jpeg, store, options.segmentPayload); });
}

QByteArray TestSigner::signTiff(const Options &options) const
{
    // An 8 by 8 greyscale picture with one byte per pixel takes 64 bytes. It is uncompressed, and
    // all 8 rows lie in a single strip.
    const QByteArray pixels(64, char(0x80));
    TiffIfd ifd;
    ifd.setShort(256, 8);
    ifd.setShort(257, 8);
    ifd.setShort(258, 8);
    ifd.setShort(259, 1);
    ifd.setShort(262, 1);
    ifd.setShort(277, 1);
    ifd.setShort(278, 8);
    ifd.setLong(279, quint32(pixels.size()));
    ifd.setLong(273, 8 + ifd.length());
    const QByteArray tiff = TiffIfd::header() + ifd.bytes(8, 0) + pixels;
    return sign(options, [&](const QByteArray &store) { return C2PA::embedTiff(tiff, store); });
}

QByteArray TestSigner::signPng(const QByteArray &png, const Options &options) const
{
    return sign(options, [&](const QByteArray &store) { return C2PA::embedPng(png, store); });
}

QByteArray TestSigner::signWebp(const QByteArray &webp, const Options &options) const
{
    return sign(options, [&](const QByteArray &store) { return C2PA::embedWebp(webp, store); });
}

// The binding comes from boundByBmffHash instead of dataBinding(), so exclusionOverhang has no
// effect here.
QByteArray TestSigner::signBmff(const QByteArray &file, const Options &options) const
{
    try {
        return C2PA::boundByBmffHash(file, [&](const C2PA::NewAssertion &binding) {
            const QByteArray store = d->manifestStore(options, binding);
            if (!options.update)
                return C2PA::insertBmffBox(file, C2PA::bmffProvenanceBox("manifest", store));
            // The standard manifest stays where it was, its box now the original; the manifests
            // the update brings go into a box of their own at the end, moving nothing.
            const QList<Jumbf::Box> manifests = Jumbf::superbox(d->updated(store, options), QStringLiteral("c2pa")).value_or(Jumbf::Box()).boxes;
            // The first manifest is skipped, as the original box already holds it. The rest are
            // the component, if asked for, and the update manifest.
            QByteArray updates;
            for (const Jumbf::Box &manifest : manifests.mid(1))
                updates += Private::boxBytes(manifest);
            return C2PA::insertBmffBox(file, C2PA::bmffProvenanceBox("original", store))
                + C2PA::bmffProvenanceBox("update", C2PA::storeBox(updates));
        });
    } catch (const C2PA::Error &error) {
        ADD_FAILURE() << error.what();
        return {};
    }
}

// Builds reader settings as compact JSON, with verification after reading and the trust check both
// switched on. The three arguments are put in as UTF-8 text, unchecked.
QString TestSigner::settings(const QByteArray &anchors, const QByteArray &allowed, const QByteArray &usages)
{
    const QJsonObject json{
        {QStringLiteral("version"), 1},
        {QStringLiteral("trust"), QJsonObject{{QStringLiteral("trust_anchors"), QString::fromUtf8(anchors)},
                                              {QStringLiteral("allowed_list"), QString::fromUtf8(allowed)},
                                              {QStringLiteral("trust_config"), QString::fromUtf8(usages)}}},
        {QStringLiteral("verify"), QJsonObject{{QStringLiteral("verify_after_reading"), true}, {QStringLiteral("verify_trust"), true}}},
    };
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}
