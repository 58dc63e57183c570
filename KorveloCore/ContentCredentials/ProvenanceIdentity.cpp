#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

#include "KorveloCore/Support/AppPaths.h"
#include "Platform/AtomicFile.h"
#include "Platform/Error.h"
#include "Platform/Keyring.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtDebug>

#include <mutex>
#include <optional>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace Provenance::Identity {

namespace {

const QString keyAccount = QStringLiteral("se-p256");
const QStringList chainFiles{QStringLiteral("certificate-chain.pem"), QStringLiteral("certificate-source")};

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

// The run's own key and chain in ephemeral mode, made once and never written anywhere.
struct Ephemeral
{
    std::mutex lock;
    std::optional<std::pair<Key, QString>> pair;
};

Ephemeral &ephemeral()
{
    static Ephemeral slot;
    return slot;
}

Key newKey()
{
    std::shared_ptr<EVP_PKEY> key = owned(EVP_EC_gen("P-256"));
    if (!key)
        throw noSigner(QStringLiteral("no signing key could be made"));
    return Key(std::move(key));
}

Key madeAndStored()
{
    Key key = newKey();
    const QByteArray der = pkcs8(key.handle());
    if (der.isEmpty())
        throw noSigner(QStringLiteral("no signing key could be made"));
    if (!Keyring::storeNow(service(), keyAccount, QString::fromLatin1(der.toBase64())))
        throw noSigner(QStringLiteral("the keyring refused the key"));
    setAsideChain(QStringLiteral("A new signing key was made"));
    return key;
}

Key ephemeralKey()
{
    Ephemeral &slot = ephemeral();
    const std::lock_guard guard(slot.lock);
    if (!slot.pair) {
        Key key = newKey();
        slot.pair.emplace(key, selfMadeChain(key));
    }
    return slot.pair->first;
}

QString ephemeralChain()
{
    ephemeralKey();
    Ephemeral &slot = ephemeral();
    const std::lock_guard guard(slot.lock);
    return slot.pair->second;
}

QString storedChain()
{
    QFile file(QDir(folder()).filePath(chainFiles[0]));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

Korvelo::Error noSigner(const QString &reason)
{
    return Korvelo::Error(QStringLiteral("Couldn't set up signing: ") + reason);
}

void setAsideChain(const QString &why)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QDir store(folder());
    for (const QString &name : chainFiles) {
        const QString path = store.filePath(name);
        if (!QFile::exists(path))
            continue;
        QString aside = path + QStringLiteral(".replaced-") + stamp;
        for (int taken = 2; QFile::exists(aside); ++taken) // two set asides within a second
            aside = path + QStringLiteral(".replaced-") + stamp + QLatin1Char('-') + QString::number(taken);
        if (QFile::rename(path, aside))
            qWarning().noquote() << why + QStringLiteral("; the earlier chain is kept as") << aside;
        else
            qWarning().noquote() << why + QStringLiteral("; couldn't set aside") << path;
    }
}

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

bool isEphemeral()
{
    return qEnvironmentVariableIsSet("KV_C2PA_EPHEMERAL");
}

Key key()
{
    if (isEphemeral())
        return ephemeralKey();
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

QString chain()
{
    const Key signing = key();
    if (isEphemeral())
        return ephemeralChain();
    const QString stored = storedChain();
    if (!stored.isEmpty() && matches(stored, signing))
        return stored;
    if (!stored.isEmpty())
        setAsideChain(QStringLiteral("The stored certificate chain isn't for the signing key"));
    const QString made = selfMadeChain(signing);
    storeChain(made, Source::selfMade);
    return made;
}

void storeChain(const QString &pem, Source source)
{
    const QDir store(folder());
    if (!store.mkpath(QStringLiteral(".")))
        throw noSigner(QStringLiteral("couldn't make the folder ") + store.path());
    AtomicFile::write(store.filePath(chainFiles[0]), pem.toUtf8());
    AtomicFile::write(store.filePath(chainFiles[1]), toString(source).toUtf8());
}

} // namespace Provenance::Identity
