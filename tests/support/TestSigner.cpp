#include "tests/support/TestSigner.h"

#include "tests/support/TiffIfd.h"

#include "KorveloCore/FileFormats/HeifItemBoxes.h"
#include "KorveloCore/FileFormats/Jumbf.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QTimeZone>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

namespace {

QByteArray be32(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray be16(quint16 v)
{
    const char b[2] = {char(v >> 8), char(v)};
    return QByteArray(b, 2);
}

QByteArray box(const char *type, const QByteArray &payload)
{
    return be32(quint32(payload.size() + 8)) + type + payload;
}

QByteArray uuid(const char *fourLetters)
{
    return QByteArray(fourLetters) + QByteArray("\x00\x11\x00\x10\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
}

// A superbox's description and contents, without its own header: what a hashed URI covers.
QByteArray superboxPayload(const char *type, const QString &label, const QByteArray &contents)
{
    return box("jumd", uuid(type) + '\x03' + label.toUtf8() + '\0') + contents;
}

QByteArray superbox(const char *type, const QString &label, const QByteArray &contents)
{
    return box("jumb", superboxPayload(type, label, contents));
}

QByteArray sha256(const QByteArray &data)
{
    unsigned char out[32];
    unsigned int length = 0;
    EVP_Digest(data.constData(), size_t(data.size()), out, &length, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char *>(out), int(length));
}

QByteArray der(X509 *cert)
{
    unsigned char *bytes = nullptr;
    const int length = i2d_X509(cert, &bytes);
    QByteArray out(reinterpret_cast<const char *>(bytes), length);
    OPENSSL_free(bytes);
    return out;
}

EVP_PKEY *pssOnlyKey()
{
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA-PSS", nullptr);
    if (EVP_PKEY_keygen_init(context) == 1 && EVP_PKEY_CTX_set_rsa_keygen_bits(context, 2048) == 1)
        EVP_PKEY_keygen(context, &key);
    EVP_PKEY_CTX_free(context);
    return key;
}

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

void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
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
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    ASN1_TIME_set(X509_getm_notBefore(cert), time_t(QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch()));
    if (expires.isValid())
        ASN1_TIME_set(X509_getm_notAfter(cert), time_t(expires.toSecsSinceEpoch()));
    else
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(organization.toUtf8().constData()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(commonName.toUtf8().constData()), -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509 *signer = issuer ? issuer : cert;
    if (issuer) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert, signer, NID_ext_key_usage, usage);
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    const bool ed = EVP_PKEY_get_base_id(issuerKey) == EVP_PKEY_ED25519;
    X509_sign(cert, issuerKey, ed ? nullptr : EVP_sha256());
    return cert;
}

int fixedTime(TS_RESP_CTX *, void *data, long *seconds, long *microseconds)
{
    *seconds = long(*static_cast<qint64 *>(data));
    *microseconds = 0;
    return 1;
}

// An RFC 3161 token over `data` stating `when`, from a time-stamp authority under `ca`.
QByteArray timeStampToken(const QByteArray &data, const QDateTime &when, EVP_PKEY *caKey, X509 *ca)
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = makeCertificate(key, caKey, ca, QStringLiteral("Test Authority"), QStringLiteral("Test Clock"), 3,
                                 "critical,timeStamping");
    TS_MSG_IMPRINT *imprint = TS_MSG_IMPRINT_new();
    X509_ALGOR *algorithm = X509_ALGOR_new();
    X509_ALGOR_set0(algorithm, OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
    TS_MSG_IMPRINT_set_algo(imprint, algorithm);
    const QByteArray hash = sha256(data);
    TS_MSG_IMPRINT_set_msg(imprint, reinterpret_cast<unsigned char *>(const_cast<char *>(hash.constData())), int(hash.size()));
    TS_REQ *request = TS_REQ_new();
    TS_REQ_set_version(request, 1);
    TS_REQ_set_msg_imprint(request, imprint);
    TS_REQ_set_cert_req(request, 1);
    BIO *requestBio = BIO_new(BIO_s_mem());
    i2d_TS_REQ_bio(requestBio, request);

    TS_RESP_CTX *context = TS_RESP_CTX_new();
    TS_RESP_CTX_set_signer_cert(context, cert);
    TS_RESP_CTX_set_signer_key(context, key);
    ASN1_OBJECT *policy = OBJ_txt2obj("1.2.3.4.1", 1);
    TS_RESP_CTX_set_def_policy(context, policy);
    TS_RESP_CTX_add_md(context, EVP_sha256());
    qint64 seconds = when.toSecsSinceEpoch();
    TS_RESP_CTX_set_time_cb(context, fixedTime, &seconds);
    TS_RESP *response = TS_RESP_create_response(context, requestBio);
    QByteArray token;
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

QByteArray le32(quint32 v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(b, 4);
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray app11Segments(const QByteArray &store, int most)
{
    QByteArray segments;
    const QByteArray repeated = store.left(8);
    const int first = most - 8;
    const int later = most - 8 - 8;
    for (qsizetype at = 0, sequence = 1; at < store.size(); ++sequence) {
        const bool isFirst = at == 0;
        const qsizetype take = std::min<qsizetype>(store.size() - at, isFirst ? first : later);
        const QByteArray payload = QByteArray("JP") + be16(1) + be32(quint32(sequence)) + (isFirst ? QByteArray() : repeated)
            + store.mid(at, take);
        segments += QByteArray("\xFF\xEB", 2) + be16(quint16(payload.size() + 2)) + payload;
        at += take;
    }
    return segments;
}


const QByteArray bmffProvenanceUuid("\xD8\xFE\xC3\xD6\x1B\x0E\x48\x3C\x92\x97\x58\x28\x87\x7E\xC4\x81", 16);

QByteArray be64(quint64 v)
{
    return be32(quint32(v >> 32)) + be32(quint32(v));
}

// C2PA's "uuid" box for a manifest store: a full box, its purpose, then (but for an update)
// the offset of the first "merkle" box, of which there are none.
QByteArray provenanceBox(const QByteArray &purpose, const QByteArray &store)
{
    const QByteArray merkleOffset(purpose == "update" ? 0 : 8, '\0');
    return box("uuid", bmffProvenanceUuid + QByteArray(4, '\0') + purpose + '\0' + merkleOffset + store);
}

// The file with `delta` bytes more before its item data: a HEIF file's "iloc" gives items'
// places from the start of the file (construction method 0), so they move with it. Other
// files come back as they are.
QByteArray movingItems(const QByteArray &file, qint64 delta)
{
    QByteArray moved = file;
    const auto structure = HeifItemBoxes::parse(file);
    const IsoBoxes::Box *iloc = structure ? IsoBoxes::find(structure->children, "iloc") : nullptr;
    if (!iloc)
        return moved;
    const HeifItemBoxes::Iloc &items = structure->iloc;
    HeifItemBoxes::Cursor c(file, iloc->payload() + 6, iloc->end()); // past version, flags and the field sizes
    const int idSize = items.version < 2 ? 2 : 4;
    const auto move = [&](int bytes) {
        const qint64 at = c.at();
        const quint64 offset = c.number(bytes) + quint64(delta);
        for (int i = 0; i < bytes; ++i)
            moved[at + i] = char(offset >> (8 * (bytes - 1 - i)));
    };
    const quint64 count = c.number(idSize);
    for (quint64 i = 0; i < count && c.ok(); ++i) {
        c.number(idSize);
        const quint64 method = items.version >= 1 ? c.number(2) & 0xF : 0;
        c.number(2);
        const bool baseMoves = method == 0 && items.baseSize > 0;
        if (baseMoves)
            move(items.baseSize);
        else
            c.number(items.baseSize);
        const quint64 extents = c.number(2);
        for (quint64 e = 0; e < extents && c.ok(); ++e) {
            c.number(items.indexSize);
            if (method == 0 && !baseMoves && items.offsetSize > 0)
                move(items.offsetSize);
            else
                c.number(items.offsetSize);
            c.number(items.lengthSize);
        }
    }
    return moved;
}

// A BMFF hash (version 3) leaving out what every one must: the C2PA box, "ftyp" and "mfra";
// every other top-level box is hashed after its file offset.
QCborMap bmffBinding(const QByteArray &file)
{
    QByteArray hashed;
    for (qint64 at = 0; at + 8 <= file.size();) {
        const qint64 size = qint64(quint32(quint8(file[at])) << 24 | quint32(quint8(file[at + 1])) << 16
                                   | quint32(quint8(file[at + 2])) << 8 | quint32(quint8(file[at + 3])));
        const QByteArray type = file.mid(at + 4, 4);
        const bool ours = type == "uuid" && file.mid(at + 8, 16) == bmffProvenanceUuid;
        if (!ours && type != "ftyp" && type != "mfra")
            hashed += be64(quint64(at)) + file.mid(at, size);
        at += std::max<qint64>(size, 8);
    }
    const QCborArray exclusions{
        QCborMap{{QStringLiteral("xpath"), QStringLiteral("/uuid")},
                 {QStringLiteral("data"), QCborArray{QCborMap{{QStringLiteral("offset"), 8}, {QStringLiteral("value"), bmffProvenanceUuid}}}}},
        QCborMap{{QStringLiteral("xpath"), QStringLiteral("/ftyp")}},
        QCborMap{{QStringLiteral("xpath"), QStringLiteral("/mfra")}},
    };
    return {{QStringLiteral("name"), QStringLiteral("jumbf manifest")},
            {QStringLiteral("alg"), QStringLiteral("sha256")},
            {QStringLiteral("hash"), sha256(hashed)},
            {QStringLiteral("exclusions"), exclusions}};
}

} // namespace

struct TestSigner::Private
{
    Key key;
    EVP_PKEY *caKey = nullptr;
    EVP_PKEY *leafKey = nullptr;
    X509 *ca = nullptr;
    X509 *leaf = nullptr;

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

    QByteArray sign(const QByteArray &data) const
    {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_PKEY_CTX *keyContext = nullptr;
        const EVP_MD *md = key == Key::ed25519 ? nullptr : key == Key::p384 ? EVP_sha384() : key == Key::p521 ? EVP_sha512() : EVP_sha256();
        EVP_DigestSignInit(context, &keyContext, md, nullptr, leafKey);
        if (key == Key::rsaPss || key == Key::rsaPssOnly) {
            EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING);
            EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, RSA_PSS_SALTLEN_DIGEST);
        }
        size_t length = 0;
        EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        QByteArray signature(qsizetype(length), '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        signature.resize(qsizetype(length));
        EVP_MD_CTX_free(context);
        return isEc() ? raw(signature) : signature;
    }

    bool isEc() const { return key == Key::p256 || key == Key::p384 || key == Key::p521; }

    // DER to r and s of fixed width, as COSE writes ECDSA.
    QByteArray raw(const QByteArray &derSignature) const
    {
        const int width = key == Key::p256 ? 32 : key == Key::p384 ? 48 : 66;
        const auto *bytes = reinterpret_cast<const unsigned char *>(derSignature.constData());
        ECDSA_SIG *sig = d2i_ECDSA_SIG(nullptr, &bytes, long(derSignature.size()));
        QByteArray out(2 * width, '\0');
        BN_bn2binpad(ECDSA_SIG_get0_r(sig), reinterpret_cast<unsigned char *>(out.data()), width);
        BN_bn2binpad(ECDSA_SIG_get0_s(sig), reinterpret_cast<unsigned char *>(out.data()) + width, width);
        ECDSA_SIG_free(sig);
        return out;
    }

    // The data hash of the bytes around the store (and an overhang past it).
    static Assertion dataBinding(const Options &options, const QByteArray &dataHash, qint64 exclusionStart, qint64 exclusionLength)
    {
        QCborArray exclusions{QCborMap{{QStringLiteral("start"), exclusionStart}, {QStringLiteral("length"), exclusionLength}}};
        if (options.exclusionOverhang > 0) {
            exclusions.append(QCborMap{{QStringLiteral("start"), exclusionStart + exclusionLength - 1},
                                       {QStringLiteral("length"), options.exclusionOverhang + 1}});
        }
        QCborMap hashed{{QStringLiteral("name"), QStringLiteral("jumbf manifest")},
                        {QStringLiteral("alg"), QStringLiteral("sha256")},
                        {QStringLiteral("hash"), dataHash},
                        {QStringLiteral("exclusions"), exclusions}};
        if (options.unnamedHashAlgorithm)
            hashed.remove(QStringLiteral("alg"));
        return {QStringLiteral("c2pa.hash.data"), hashed};
    }

    QByteArray manifestStore(const Options &options, const Assertion &binding) const
    {
        QList<Assertion> assertions = options.assertions;
        assertions.append(binding);
        QByteArray manifests = manifest(options, "c2ma", options.manifestLabel, assertions);
        if (options.update) {
            const QCborMap parent{{QStringLiteral("dc:title"), QStringLiteral("signed.jpg")}, {QStringLiteral("relationship"), QStringLiteral("parentOf")}};
            manifests += manifest(options, "c2um", QStringLiteral("urn:uuid:6b5f9f38-95b6-4c1a-a4f5-08c2c7a9e002"),
                                  {{QStringLiteral("c2pa.ingredient.v3"), parent}});
        }
        return superbox("c2pa", QStringLiteral("c2pa"), manifests);
    }

    QByteArray manifest(const Options &options, const char *type, const QString &label, const QList<Assertion> &assertions) const
    {
        QByteArray assertionBoxes;
        QCborArray references;
        for (const Assertion &assertion : assertions) {
            const bool json = assertion.label == QLatin1String("stds.exif");
            const QByteArray content = json ? box("json", QJsonDocument(assertion.data.toJsonValue().toObject()).toJson(QJsonDocument::Compact))
                                            : box("cbor", assertion.data.toCbor());
            const QByteArray payload = superboxPayload(json ? "json" : "cbor", assertion.label, content);
            assertionBoxes += box("jumb", payload);
            QByteArray hash = sha256(payload);
            if (options.wrongAssertionHash && &assertion == &assertions.first())
                hash[0] = char(hash[0] ^ 1);
            if (options.unlistedBinding && assertion.label == QLatin1String("c2pa.hash.data"))
                continue;
            references.append(QCborMap{{QStringLiteral("url"), QStringLiteral("self#jumbf=c2pa.assertions/") + assertion.label},
                                       {QStringLiteral("hash"), hash}});
        }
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
        const QByteArray claimBytes = claim.toCborValue().toCbor();
        const QByteArray protectedHeader = QCborMap{{1, algorithm()}, {33, der(leaf)}}.toCborValue().toCbor();
        const QByteArray toBeSigned = QCborArray{QStringLiteral("Signature1"), protectedHeader, QByteArray(), claimBytes}.toCborValue().toCbor();
        QByteArray signature = sign(toBeSigned);
        if (options.brokenSignature)
            signature[5] = char(signature[5] ^ 0x10);
        QCborMap unprotected;
        if (options.timeStamp.isValid()) {
            // A first-generation time-stamp stamps the countersignature structure over the
            // claim; a second-generation one over the signature as a CBOR byte string.
            const QByteArray payload = options.timeStampV2 ? QCborValue(signature).toCbor() : claimBytes;
            const QByteArray stamped = QCborArray{QStringLiteral("CounterSignature"), protectedHeader, QByteArray(),
                                                  options.timeStampElsewhere ? QByteArray("another claim") : payload}
                                           .toCborValue()
                                           .toCbor();
            const QByteArray value = options.timeStampMalformed ? QByteArray("\x30\x03\x02\x01\x05", 5)
                                                                : timeStampToken(stamped, options.timeStamp, caKey, ca);
            const QCborMap token{{QStringLiteral("val"), value}};
            unprotected.insert(QLatin1String(options.timeStampV2 ? "sigTst2" : "sigTst"),
                               QCborMap{{QStringLiteral("tstTokens"), QCborArray{token}}});
        }
        const QCborValue cose(QCborKnownTags::COSE_Sign1, QCborArray{protectedHeader, unprotected, QCborValue(nullptr), signature});
        return superbox(type, label,
                        superbox("c2as", QStringLiteral("c2pa.assertions"), assertionBoxes)
                            + superbox("c2cl", QStringLiteral("c2pa.claim.v2"), box("cbor", claimBytes))
                            + superbox("c2cs", QStringLiteral("c2pa.signature"), box("cbor", cose.toCbor())));
    }
};

TestSigner::TestSigner(Key key, const QString &organization, const QString &commonName, const QDateTime &expires)
    : d(std::make_unique<Private>())
{
    d->key = key;
    d->caKey = EVP_EC_gen("P-256");
    d->ca = makeCertificate(d->caKey, d->caKey, nullptr, QStringLiteral("Test Authority"), QStringLiteral("Test Root"), 1);
    d->leafKey = makeKey(key);
    d->leaf = makeCertificate(d->leafKey, d->caKey, d->ca, organization, commonName, 2, "emailProtection", expires);
    if (!d->caKey || !d->leafKey || !d->ca || !d->leaf)
        ADD_FAILURE() << "could not make the test certificates";
}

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
    const long length = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(length));
    BIO_free(bio);
    return pem;
}

QByteArray TestSigner::leafHash() const
{
    return sha256(der(d->leaf)).toBase64();
}

QByteArray TestSigner::sign(const Options &options, const std::function<Embedded(const QByteArray &)> &embed) const
{
    // The store's place and size depend on its encoding, which depends on them (and a
    // time-stamp token's size varies from one signing to the next): sign until the store
    // lands where it says it does, with the hash of the bytes around it.
    QByteArray hash(32, '\0');
    qint64 start = 0;
    qint64 length = 0;
    for (int round = 0; round < 32; ++round) {
        const Embedded embedded = embed(d->manifestStore(options, Private::dataBinding(options, hash, start, length)));
        const QByteArray around = sha256(embedded.file.left(embedded.start)
                                         + embedded.file.mid(embedded.start + embedded.length + options.exclusionOverhang));
        if (embedded.start == start && embedded.length == length && around == hash)
            return embedded.file;
        start = embedded.start;
        length = embedded.length;
        hash = around;
    }
    ADD_FAILURE() << "the manifest store found no place";
    return {};
}

QByteArray TestSigner::signJpeg(const QByteArray &jpeg, const Options &options) const
{
    return sign(options, [&](const QByteArray &store) {
        const QByteArray segments = app11Segments(store, options.segmentPayload);
        return Embedded{jpeg.left(2) + segments + jpeg.mid(2), 2, segments.size()};
    });
}

QByteArray TestSigner::signTiff(const Options &options) const
{
    const QByteArray pixels(64, char(0x80));
    return sign(options, [&](const QByteArray &store) {
        TiffIfd ifd;
        ifd.setShort(256, 8);
        ifd.setShort(257, 8);
        ifd.setShort(258, 8);
        ifd.setShort(259, 1);
        ifd.setShort(262, 1);
        ifd.setLong(273, 0);
        ifd.setShort(277, 1);
        ifd.setShort(278, 8);
        ifd.setLong(279, quint32(pixels.size()));
        ifd.setUndefined(52545, store);
        ifd.setLong(273, 8 + ifd.length());
        const QByteArray file = TiffIfd::header() + ifd.bytes(8, 0) + pixels;
        return Embedded{file, file.indexOf(store), store.size()};
    });
}

QByteArray TestSigner::signPng(const QByteArray &png, const Options &options) const
{
    constexpr qsizetype afterHeader = 8 + 25; // the signature, then IHDR
    return sign(options, [&](const QByteArray &store) {
        const QByteArray typed = "caBX" + store;
        const QByteArray chunk = be32(quint32(store.size())) + typed + be32(crc32(typed));
        return Embedded{png.left(afterHeader) + chunk + png.mid(afterHeader), afterHeader, chunk.size()};
    });
}

QByteArray TestSigner::signWebp(const QByteArray &webp, const Options &options) const
{
    return sign(options, [&](const QByteArray &store) {
        QByteArray chunk = "C2PA" + le32(quint32(store.size())) + store;
        if (chunk.size() % 2)
            chunk += '\0';
        const QByteArray body = webp.mid(8) + chunk;
        return Embedded{"RIFF" + le32(quint32(body.size())) + body, webp.size(), chunk.size()};
    });
}

QByteArray TestSigner::signBmff(const QByteArray &file, const Options &options) const
{
    const qint64 afterType = file.mid(4, 4) == "ftyp" ? qint64(quint8(file[1])) << 16 | qint64(quint8(file[2])) << 8 | quint8(file[3]) : 0;
    // The box's size moves the boxes after it, whose offsets the hash covers: sign until
    // the hash holds for the file it lands in.
    QCborMap binding = bmffBinding(file);
    for (int round = 0; round < 8; ++round) {
        const QByteArray store = d->manifestStore(options, {QStringLiteral("c2pa.hash.bmff.v3"), binding});
        QByteArray storeBox = provenanceBox("manifest", store);
        QByteArray updateBox;
        if (options.update) {
            // The standard manifest stays where it was, its box now the original; the update
            // manifest goes into a box of its own at the end, moving nothing.
            const QList<Jumbf::Box> manifests = Jumbf::superbox(store, QStringLiteral("c2pa")).value_or(Jumbf::Box()).boxes;
            const auto storeOf = [](const Jumbf::Box &manifest) {
                return superbox("c2pa", QStringLiteral("c2pa"), box("jumb", manifest.payload));
            };
            storeBox = provenanceBox("original", storeOf(manifests.value(0)));
            updateBox = provenanceBox("update", storeOf(manifests.value(1)));
        }
        const QByteArray signed_ = file.left(afterType) + storeBox + movingItems(file, storeBox.size()).mid(afterType) + updateBox;
        const QCborMap rebound = bmffBinding(signed_);
        if (rebound == binding)
            return signed_;
        binding = rebound;
    }
    ADD_FAILURE() << "the BMFF hash found no fixed point";
    return {};
}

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
