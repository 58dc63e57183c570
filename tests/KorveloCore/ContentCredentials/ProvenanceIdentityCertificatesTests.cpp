#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Errors/Error.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

// The run's own identity ("KV_C2PA_EPHEMERAL"): its test chain, its certificate request
// and the installation of a chain, checked with OpenSSL's own tools and parser.
namespace {

namespace Identity = Provenance::Identity;

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

Certificate parsed(const QByteArray &der)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    return Certificate(d2i_X509(nullptr, &bytes, long(der.size())), X509_free);
}

QString openssl(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

QString extensionText(X509 *certificate, int nid)
{
    const int at = X509_get_ext_by_NID(certificate, nid, -1);
    X509_EXTENSION *extension = X509_get_ext(certificate, at);
    if (!extension)
        return {};
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    X509V3_EXT_print(bio.get(), extension, 0, 0);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return (X509_EXTENSION_get_critical(extension) ? QStringLiteral("critical ") : QString()) + QString::fromLatin1(data, length).trimmed();
}

QString nameText(const X509_NAME *name)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 | ASN1_STRFLGS_SHOW_TYPE);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, length);
}

// A certificate for `key` under a root of its own, with the subject's entries as given:
// (short name, string type, value).
QString issued(EVP_PKEY *key, const QList<std::tuple<const char *, int, QByteArray>> &subject, long days = 30)
{
    EVP_PKEY *rootKey = EVP_EC_gen("P-256");
    Certificate certificate(X509_new(), X509_free);
    X509_set_version(certificate.get(), X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600L * 24 * (days < 0 ? 400 : 1));
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600L * 24 * days);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    for (const auto &[field, type, value] : subject)
        X509_NAME_add_entry_by_txt(name, field, type, reinterpret_cast<const unsigned char *>(value.constData()), int(value.size()), -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509_sign(certificate.get(), rootKey, EVP_sha256());
    EVP_PKEY_free(rootKey);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), certificate.get());
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, length);
}

const QList<std::tuple<const char *, int, QByteArray>> expected{
    {"CN", V_ASN1_UTF8STRING, "Korvelo"}, {"O", V_ASN1_UTF8STRING, Identity::organization}, {"C", V_ASN1_PRINTABLESTRING, Identity::country}};

class ProvenanceIdentityCertificates : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("KV_C2PA_EPHEMERAL", ""); }
    void TearDown() override { qunsetenv("KV_C2PA_EPHEMERAL"); }

    static QString storePath(const char *name) { return QDir(Identity::folder()).filePath(QLatin1String(name)); }
};

} // namespace

TEST_F(ProvenanceIdentityCertificates, TheSelfMadeChainIsATrustedLeafUnderAThrowAwayRoot)
{
    const Identity::Key key = Identity::key();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QString chain = Identity::selfMadeChain(key);
    const QList<QByteArray> certificates = Identity::certificates(chain);
    ASSERT_EQ(certificates.size(), 2);
    EXPECT_TRUE(chain.endsWith(QStringLiteral("-----END CERTIFICATE-----\n")));
    EXPECT_EQ(chain.count(QStringLiteral("-----BEGIN CERTIFICATE-----\n")), 2);
    EXPECT_TRUE(Identity::matches(chain, key));
    const Certificate leaf = parsed(certificates[0]);
    const Certificate root = parsed(certificates[1]);

    EXPECT_EQ(nameText(X509_get_subject_name(leaf.get())),
              QStringLiteral("C=PRINTABLESTRING:") + QLatin1String(Identity::country) + QStringLiteral(",O=UTF8STRING:")
                  + QLatin1String(Identity::organization) + QStringLiteral(",CN=UTF8STRING:Korvelo"));
    EXPECT_EQ(nameText(X509_get_subject_name(root.get())),
              QStringLiteral("C=PRINTABLESTRING:") + QLatin1String(Identity::country) + QStringLiteral(",O=UTF8STRING:")
                  + QLatin1String(Identity::organization) + QStringLiteral(",CN=UTF8STRING:Korvelo test signing (not trusted)"));
    EXPECT_EQ(X509_NAME_cmp(X509_get_issuer_name(leaf.get()), X509_get_subject_name(root.get())), 0);
    for (X509 *certificate : {leaf.get(), root.get()}) {
        EXPECT_EQ(X509_get_version(certificate), X509_VERSION_3);
        EXPECT_EQ(X509_get_signature_nid(certificate), NID_ecdsa_with_SHA256);
        int days = 0, seconds = 0;
        ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(certificate), X509_get0_notAfter(certificate));
        EXPECT_EQ(qint64(days) * 86400 + seconds, 31'536'000 + 300);
        EXPECT_EQ(ASN1_TIME_compare(X509_get0_notBefore(certificate), X509_get0_notBefore(leaf.get())), 0);
        EXPECT_LE(X509_cmp_time(X509_get0_notBefore(certificate), nullptr), 0);
        const BIGNUM *serial = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr);
        EXPECT_FALSE(BN_is_negative(serial));
        EXPECT_LE(BN_num_bytes(serial), 20);
        BN_free(const_cast<BIGNUM *>(serial));
    }
    time_t fiveMinutesBefore = time_t(before - 302);
    EXPECT_GE(X509_cmp_time(X509_get0_notBefore(leaf.get()), &fiveMinutesBefore), 0);

    EXPECT_EQ(extensionText(root.get(), NID_basic_constraints), QStringLiteral("critical CA:TRUE, pathlen:0"));
    EXPECT_EQ(extensionText(root.get(), NID_key_usage), QStringLiteral("critical Certificate Sign, CRL Sign"));
    EXPECT_EQ(extensionText(leaf.get(), NID_basic_constraints), QStringLiteral("critical CA:FALSE"));
    EXPECT_EQ(extensionText(leaf.get(), NID_key_usage), QStringLiteral("critical Digital Signature"));
    EXPECT_EQ(extensionText(leaf.get(), NID_ext_key_usage), QStringLiteral("1.3.6.1.5.5.7.3.36, 1.3.6.1.4.1.62558.2.1"));
    const ASN1_OCTET_STRING *rootId = X509_get0_subject_key_id(root.get());
    ASSERT_NE(rootId, nullptr);
    EXPECT_EQ(ASN1_OCTET_STRING_cmp(X509_get0_authority_key_id(leaf.get()), rootId), 0);
    EXPECT_EQ(X509_get0_authority_issuer(leaf.get()), nullptr);
    EXPECT_NE(X509_get0_subject_key_id(leaf.get()), nullptr);
    // Extensions in the order the chain's readers are given them.
    EXPECT_EQ(OBJ_obj2nid(X509_EXTENSION_get_object(X509_get_ext(leaf.get(), 2))), NID_ext_key_usage);
    EXPECT_EQ(OBJ_obj2nid(X509_EXTENSION_get_object(X509_get_ext(leaf.get(), 4))), NID_authority_key_identifier);

    // OpenSSL's own verifier accepts the leaf under the root, for document signing.
    QTemporaryDir dir;
    const QString rootFile = dir.filePath(QStringLiteral("root.pem"));
    TestFiles::put(rootFile, chain.mid(chain.indexOf(QStringLiteral("-----BEGIN"), 10)).toUtf8());
    EXPECT_EQ(openssl({QStringLiteral("verify"), QStringLiteral("-CAfile"), rootFile}, chain.toUtf8()).trimmed(), QStringLiteral("stdin: OK"));
    EXPECT_NE(Identity::selfMadeChain(key), chain);
}

TEST_F(ProvenanceIdentityCertificates, TheRequestVerifiesAndCarriesTheSubjectAndKey)
{
    const QString first = Identity::certificateRequest();
    const QString second = Identity::certificateRequest();
    EXPECT_TRUE(first.startsWith(QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----\n")));
    EXPECT_TRUE(first.endsWith(QStringLiteral("-----END CERTIFICATE REQUEST-----")));
    for (const QString &line : first.split(u'\n'))
        EXPECT_LE(line.size(), 64);
    for (const QString &request : {first, second}) {
        const QString text = openssl({QStringLiteral("req"), QStringLiteral("-verify"), QStringLiteral("-noout"), QStringLiteral("-text")},
                                     request.toUtf8());
        EXPECT_TRUE(text.contains(QStringLiteral("Certificate request self-signature verify OK"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Subject: CN = Korvelo, O = ") + QLatin1String(Identity::organization) + QStringLiteral(", C = ")
                                  + QLatin1String(Identity::country)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Version: 1 (0x0)")));
        EXPECT_EQ(text.section(QStringLiteral("Attributes:"), 1).section(u'\n', 1, 1).trimmed(), QStringLiteral("(none)"));
        EXPECT_EQ(openssl({QStringLiteral("req"), QStringLiteral("-pubkey"), QStringLiteral("-noout")}, request.toUtf8()),
                  openssl({QStringLiteral("pkey"), QStringLiteral("-pubin"), QStringLiteral("-inform"), QStringLiteral("DER")},
                          Identity::key().publicKey()));
    }
}

TEST_F(ProvenanceIdentityCertificates, InstallationChecksKeyAndSubjectAndChangesNothingWhenRefused)
{
    const Identity::Key key = Identity::key();
    EVP_PKEY *other = EVP_EC_gen("P-256");
    const QString right = issued(key.handle(), expected);
    const QString wrongSubject = QStringLiteral("That certificate isn't issued to Korvelo (") + QLatin1String(Identity::organization)
        + QStringLiteral(", ") + QLatin1String(Identity::country) + QStringLiteral("). Nothing was changed.");
    const QString wrongKey = QStringLiteral("That certificate is for a different signing key, not this computer's. Nothing was changed.");
    const struct
    {
        const char *name;
        QString pem;
        QString refusal; // empty: installed
    } cases[] = {
        {"a request", Identity::certificateRequest(), QStringLiteral("That file has no certificate in it.")},
        {"a private key", QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIGHAgEA\n-----END PRIVATE KEY-----\n"),
         QStringLiteral("That file has no certificate in it.")},
        {"DER", QString::fromLatin1(Identity::certificates(right).value(0)), QStringLiteral("That file has no certificate in it.")},
        {"10 MB of words", QString(10'000'000, u'w'), QStringLiteral("That file has no certificate in it.")},
        {"another key's", issued(other, expected), wrongKey},
        {"the issuer first", issued(other, expected) + right, wrongKey},
        {"country first", issued(key.handle(), {expected[2], expected[1], expected[0]}), wrongSubject},
        {"organisation as printable",
         issued(key.handle(), {expected[0], {"O", V_ASN1_PRINTABLESTRING, Identity::organization}, expected[2]}), wrongSubject},
        {"expired, with words around", QStringLiteral("Bag Attributes\n") + issued(key.handle(), expected, -30) + QStringLiteral("trailer\n"), {}},
    };
    EVP_PKEY_free(other);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(storePath("certificate-chain.pem"));
        QFile::remove(storePath("certificate-source"));
        try {
            Identity::installCertificate(c.pem, Identity::Source::production);
            EXPECT_TRUE(c.refusal.isEmpty()) << "installed";
            EXPECT_EQ(TestFiles::contents(storePath("certificate-chain.pem")), c.pem.toUtf8());
            EXPECT_EQ(TestFiles::contents(storePath("certificate-source")), QByteArray("production"));
            EXPECT_EQ(Identity::source(), Identity::Source::production);
            EXPECT_FALSE(Identity::isTestCertificate());
            EXPECT_LT(*Identity::expiry(), QDateTime::currentDateTimeUtc());
        } catch (const Korvelo::Error &error) {
            EXPECT_EQ(error.sentence(), c.refusal);
            EXPECT_FALSE(QFile::exists(storePath("certificate-chain.pem")));
            EXPECT_TRUE(Identity::isTestCertificate());
        }
    }
}

// Signing is offered once a certificate is set up, whichever, and never by a hidden setting.
TEST_F(ProvenanceIdentityCertificates, TheSourceNoteNamesTheChainAndAChainOrATestModeOffersSigning)
{
    qunsetenv("KV_C2PA_EPHEMERAL");
    EXPECT_EQ(Identity::source(), Identity::Source::selfMade);
    EXPECT_EQ(Identity::expiry(), std::nullopt);
    EXPECT_FALSE(Identity::signingAvailable());
    Defaults::standard().setValue(QStringLiteral("c2paSigningPreview"), true);
    EXPECT_FALSE(Identity::signingAvailable());
    Defaults::standard().remove(QStringLiteral("c2paSigningPreview"));
    qputenv("KV_C2PA_TEST_STORE", "");
    EXPECT_TRUE(Identity::signingAvailable());
    qunsetenv("KV_C2PA_TEST_STORE");

    QDir().mkpath(Identity::folder());
    TestFiles::put(storePath("certificate-chain.pem"), "no certificate here");
    const struct
    {
        QByteArray note;
        Identity::Source source;
    } notes[] = {{"production\n", Identity::Source::production}, {" staging ", Identity::Source::staging},
                 {"own", Identity::Source::own},
                 {"Production", Identity::Source::selfMade}, {"", Identity::Source::selfMade}};
    for (const auto &n : notes) {
        TestFiles::put(storePath("certificate-source"), n.note);
        EXPECT_EQ(Identity::source(), n.source) << n.note.toStdString();
        EXPECT_TRUE(Identity::signingAvailable()) << n.note.toStdString();
    }
    EXPECT_EQ(Identity::expiry(), std::nullopt);
}

TEST_F(ProvenanceIdentityCertificates, CertificatesAreReadFromTheirBlocksAloneAndTheFirstDecidesTheKey)
{
    const Identity::Key key = Identity::key();
    const QString chain = Identity::selfMadeChain(key);
    const QString text = QStringLiteral("Bag Attributes\n  localKeyID: 01\n") + chain
        + QStringLiteral("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n-----BEGIN CERTIFICATE-----\nbroken\n-----END CERTIFICATE-----\n");
    EXPECT_EQ(Identity::certificates(text), Identity::certificates(chain));
    EXPECT_TRUE(Identity::matches(text, key));
    const QString rootFirst = chain.mid(chain.indexOf(QStringLiteral("-----BEGIN"), 10)) + chain.left(chain.indexOf(QStringLiteral("-----BEGIN"), 10));
    EXPECT_FALSE(Identity::matches(rootFirst, key));
    EXPECT_FALSE(Identity::matches(QString(), key));
}

TEST_F(ProvenanceIdentityCertificates, TheRunsOwnIdentityNeedsNoKeyringAndKeepsOneKeyAndChain)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const C2PA::ClaimSigner first = Identity::signer(std::nullopt);
    const C2PA::ClaimSigner second = Identity::signer(std::nullopt);
    EXPECT_EQ(first.chain, second.chain);
    EXPECT_EQ(first.chain.size(), 2);
    EXPECT_EQ(first.algorithm, -7);
    EXPECT_EQ(first.sign(QByteArray("claim")).size(), 64); // r and s side by side
    EXPECT_FALSE(first.timeStamp);
    EXPECT_FALSE(QFile::exists(storePath("certificate-chain.pem")));
}
