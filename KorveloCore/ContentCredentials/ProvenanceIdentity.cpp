#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Error.h"
#include "Platform/Keyring.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtDebug>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace Provenance::Identity {

namespace {

const QString keyAccount = QStringLiteral("se-p256");
const QStringList chainFiles{QStringLiteral("certificate-chain.pem"), QStringLiteral("certificate-source")};

Korvelo::Error noSigner(const QString &reason)
{
    return Korvelo::Error(QStringLiteral("Couldn't set up signing: ") + reason);
}

std::shared_ptr<EVP_PKEY> owned(EVP_PKEY *key)
{
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

// The stored bytes as a P-256 key; none for anything else (damaged, another curve).
std::shared_ptr<EVP_PKEY> fromPkcs8(const QByteArray &der)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    std::shared_ptr<EVP_PKEY> key = owned(d2i_AutoPrivateKey(nullptr, &bytes, long(der.size())));
    if (!key || !EVP_PKEY_is_a(key.get(), "EC"))
        return nullptr;
    char curve[32] = {};
    if (EVP_PKEY_get_utf8_string_param(key.get(), "group", curve, sizeof curve, nullptr) != 1 || qstrcmp(curve, "prime256v1") != 0)
        return nullptr;
    return key;
}

QByteArray pkcs8(EVP_PKEY *key)
{
    PKCS8_PRIV_KEY_INFO *info = EVP_PKEY2PKCS8(key);
    unsigned char *bytes = nullptr;
    const int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &bytes) : -1;
    PKCS8_PRIV_KEY_INFO_free(info);
    if (length <= 0)
        return {};
    QByteArray der(reinterpret_cast<const char *>(bytes), length);
    OPENSSL_clear_free(bytes, size_t(length));
    return der;
}

// A chain left by an earlier key is kept beside its old name, for the user to restore.
void setAsideChain()
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QDir store(folder());
    for (const QString &name : chainFiles) {
        const QString path = store.filePath(name);
        if (!QFile::exists(path))
            continue;
        QString aside = path + QStringLiteral(".replaced-") + stamp;
        for (int taken = 2; QFile::exists(aside); ++taken) // two new keys within a second
            aside = path + QStringLiteral(".replaced-") + stamp + QLatin1Char('-') + QString::number(taken);
        if (QFile::rename(path, aside))
            qWarning().noquote() << "A new signing key was made; the chain for the earlier key is kept as" << aside;
        else
            qWarning().noquote() << "A new signing key was made; couldn't set aside" << path;
    }
}

Key madeAndStored()
{
    std::shared_ptr<EVP_PKEY> key = owned(EVP_EC_gen("P-256"));
    const QByteArray der = key ? pkcs8(key.get()) : QByteArray();
    if (der.isEmpty())
        throw noSigner(QStringLiteral("no signing key could be made"));
    if (!Keyring::storeNow(service(), keyAccount, QString::fromLatin1(der.toBase64())))
        throw noSigner(QStringLiteral("the keyring refused the key"));
    setAsideChain();
    return Key(std::move(key));
}

} // namespace

Key::Key(std::shared_ptr<EVP_PKEY> key)
    : m_key(std::move(key))
{
}

QByteArray Key::sign(const QByteArray &data) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const auto *input = reinterpret_cast<const unsigned char *>(data.constData());
    size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, input, size_t(data.size())) != 1)
        throw noSigner(QStringLiteral("the key couldn't sign"));
    QByteArray signature(qsizetype(length), '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, input, size_t(data.size())) != 1)
        throw noSigner(QStringLiteral("the key couldn't sign"));
    signature.resize(qsizetype(length));
    return signature;
}

QByteArray Key::publicKey() const
{
    unsigned char *bytes = nullptr;
    const int length = i2d_PUBKEY(m_key.get(), &bytes);
    if (length <= 0)
        return {};
    QByteArray der(reinterpret_cast<const char *>(bytes), length);
    OPENSSL_free(bytes);
    return der;
}

bool isTestStore()
{
    return qEnvironmentVariableIsSet("KV_C2PA_TEST_STORE");
}

QString service()
{
    return QLatin1String(AppPaths::applicationId) + QStringLiteral(".c2pa.signing") + (isTestStore() ? QStringLiteral(".test") : QString());
}

QString folder()
{
    return QDir(AppPaths::support()).filePath(isTestStore() ? QStringLiteral("Content Credentials (test)") : QStringLiteral("Content Credentials"));
}

Key key()
{
    const Keyring::Lookup stored = Keyring::lookUpNow(service(), keyAccount);
    switch (stored.outcome) {
    case Keyring::Lookup::Outcome::unavailable:
        throw noSigner(QStringLiteral("this computer has no keyring"));
    case Keyring::Lookup::Outcome::found:
        if (std::shared_ptr<EVP_PKEY> key = fromPkcs8(QByteArray::fromBase64(stored.password.toLatin1())))
            return Key(std::move(key));
        // A damaged item can't sign for anything: replaced as if absent.
        break;
    case Keyring::Lookup::Outcome::noItem:
        break;
    }
    return madeAndStored();
}

} // namespace Provenance::Identity
