#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"
#include "KorveloCore/ContentCredentials/ProvenanceSigning.h"
#include "Platform/Errors/Error.h"
#include "Platform/Desktop/Keyring.h"

#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSecretService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

// The signing key in a real keyring on the test's own session bus, in test-store mode.
namespace {

const QByteArray installedChain = "-----BEGIN CERTIFICATE-----\nbought\n-----END CERTIFICATE-----\n";

class ProvenanceIdentity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("KV_C2PA_TEST_STORE", "");
        QDir().mkpath(Provenance::Identity::folder());
        TestFiles::put(chainPath(), installedChain);
        TestFiles::put(QDir(Provenance::Identity::folder()).filePath(QStringLiteral("certificate-source")), "production");
    }
    void TearDown() override { qunsetenv("KV_C2PA_TEST_STORE"); }

    static QString chainPath() { return QDir(Provenance::Identity::folder()).filePath(QStringLiteral("certificate-chain.pem")); }

    static QStringList storeFiles() { return QDir(Provenance::Identity::folder()).entryList(QDir::Files, QDir::Name); }

    static bool verifies(const Provenance::Identity::Key &key, const QByteArray &data, const QByteArray &signature)
    {
        const QByteArray spki = key.publicKey();
        const auto *bytes = reinterpret_cast<const unsigned char *>(spki.constData());
        EVP_PKEY *publicKey = d2i_PUBKEY(nullptr, &bytes, long(spki.size()));
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        const bool good = EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, publicKey) == 1
            && EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                                reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
                == 1;
        EVP_MD_CTX_free(context);
        EVP_PKEY_free(publicKey);
        return good;
    }
};

} // namespace

// Ctest runs each case in a process of its own, so the bus this one points at is the only
// one its keyring calls ever reach.
TEST_F(ProvenanceIdentity, NoKeyringFailsEverythingNeedingTheKeyAndLeavesTheStoreAsItWas)
{
    const QStringList before = storeFiles();
    const QString certificate = Provenance::Identity::selfMadeChain(
        Provenance::Identity::Key(std::shared_ptr<EVP_PKEY>(EVP_EC_gen("P-256"), EVP_PKEY_free)));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const std::function<void()> needingTheKey[] = {
        [] { Provenance::Identity::key(); },
        [] { Provenance::Identity::chain(); },
        [] { Provenance::Identity::signer(std::nullopt); },
        [] { Provenance::Identity::certificateRequest(); },
        [&] { Provenance::Identity::installCertificate(certificate, Provenance::Identity::Source::production); },
    };
    for (const auto &operation : needingTheKey) {
        try {
            operation();
            ADD_FAILURE() << "a key without a keyring";
        } catch (const Korvelo::Error &error) {
            EXPECT_EQ(error.sentence(), QStringLiteral("Couldn't set up signing: this computer has no keyring"));
        }
    }
    EXPECT_EQ(storeFiles(), before);
    EXPECT_EQ(TestFiles::contents(chainPath()), installedChain);
}

TEST_F(ProvenanceIdentity, OneKeyIsKeptAndANewOneSetsTheEarlierChainAside)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    EXPECT_EQ(Provenance::Identity::service(), QStringLiteral("org.korvelo.Korvelo.c2pa.signing.test"));

    const Provenance::Identity::Key first = Provenance::Identity::key();
    const QByteArray signature = first.sign("claim");
    EXPECT_TRUE(verifies(first, "claim", signature));
    EXPECT_EQ(quint8(signature.at(0)), 0x30); // DER, not raw r and s
    const QStringList aside = storeFiles().filter(QStringLiteral(".replaced-"));
    ASSERT_EQ(aside.size(), 2) << storeFiles().join(u' ').toStdString();
    EXPECT_EQ(TestFiles::contents(QDir(Provenance::Identity::folder()).filePath(aside.filter(QStringLiteral("certificate-chain.pem")).value(0))),
              installedChain);
    EXPECT_FALSE(QFile::exists(chainPath()));

    // The same key comes back while the keyring holds it; the chain for it stays.
    TestFiles::put(chainPath(), installedChain);
    EXPECT_EQ(Provenance::Identity::key().publicKey(), first.publicKey());
    EXPECT_TRUE(QFile::exists(chainPath()));

    // A damaged item is replaced like a missing one.
    ASSERT_TRUE(Keyring::storeNow(Provenance::Identity::service(), QStringLiteral("se-p256"), QStringLiteral("bm90IGEga2V5")));
    EXPECT_NE(Provenance::Identity::key().publicKey(), first.publicKey());
    EXPECT_FALSE(QFile::exists(chainPath()));
}

TEST_F(ProvenanceIdentity, AChainForAnotherKeyIsSetAsideAndATestChainMadeForTheKey)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    const Provenance::Identity::Key key = Provenance::Identity::key();
    const Provenance::Identity::Key other(std::shared_ptr<EVP_PKEY>(EVP_EC_gen("P-256"), EVP_PKEY_free));
    const QByteArray bought = Provenance::Identity::selfMadeChain(other).toUtf8();
    TestFiles::put(chainPath(), bought);
    TestFiles::put(QDir(Provenance::Identity::folder()).filePath(QStringLiteral("certificate-source")), "production");

    const QString chain = Provenance::Identity::chain();
    EXPECT_TRUE(Provenance::Identity::matches(chain, key));
    EXPECT_EQ(Provenance::Identity::source(), Provenance::Identity::Source::selfMade);
    EXPECT_EQ(TestFiles::contents(chainPath()), chain.toUtf8());
    bool keptAside = false;
    for (const QString &name : storeFiles().filter(QStringLiteral("certificate-chain.pem.replaced-")))
        keptAside = keptAside || TestFiles::contents(QDir(Provenance::Identity::folder()).filePath(name)) == bought;
    EXPECT_TRUE(keptAside) << storeFiles().join(u' ').toStdString();

    // The matching chain is used as stored; the signer signs with the keyring's key.
    EXPECT_EQ(Provenance::Identity::chain(), chain);
    const C2PA::ClaimSigner signer = Provenance::Identity::signer(std::nullopt);
    EXPECT_EQ(signer.chain, Provenance::Identity::certificates(chain));
    EXPECT_EQ(signer.sign("claim").size(), 64);

    // An export signed with the keyring's key reads back intact, by the stored chain.
    QTemporaryDir photos;
    const QString exported = Fixtures::writeJpeg(photos.path(), QStringLiteral("export.jpg"));
    Provenance::sign(exported, Fixtures::writeJpeg(photos.path(), QStringLiteral("photo.jpg")), {}, QStringLiteral("dev"));
    EXPECT_EQ(Provenance::read(exported).state, Provenance::State::untrusted);
}

TEST_F(ProvenanceIdentity, EveryProcessSignsWithTheOneKey)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    const auto keyOfAnotherProcess = [] {
        QProcess runner;
        runner.start(QStringLiteral(SIGNING_KEY_RUNNER), {});
        runner.waitForFinished(60000);
        EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardOutput().toStdString();
        return QByteArray::fromHex(runner.readAllStandardOutput().trimmed());
    };
    const QByteArray first = keyOfAnotherProcess();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(keyOfAnotherProcess(), first);
    EXPECT_EQ(Provenance::Identity::key().publicKey(), first);
}
