#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

#include "KorveloCore/ContentCredentials/SigningCrypto.h"
#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Errors/Error.h"
#include "Platform/Desktop/Keyring.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtDebug>

#include <mutex>
#include <optional>

namespace Provenance::Identity {

namespace {

const QString madeKeyAccount = QStringLiteral("se-p256");
const QStringList chainFiles{QStringLiteral("certificate-chain.pem"), QStringLiteral("certificate-source")};

std::shared_ptr<EVP_PKEY> owned(EVP_PKEY *key)
{
    return key ? std::shared_ptr<EVP_PKEY>(key, SigningCrypto::freeKey) : nullptr;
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

// The keyring took the question and kept quiet.
QString unanswered()
{
    const qint64 seconds = Keyring::answerLimit().count();
    return QStringLiteral("the keyring didn't answer within %1 second%2")
        .arg(seconds)
        .arg(seconds == 1 ? QString() : QStringLiteral("s"));
}

Key newKey()
{
    std::shared_ptr<EVP_PKEY> key = owned(SigningCrypto::newKey());
    if (!key)
        throw noSigner(QStringLiteral("no signing key could be made"));
    return Key(std::move(key));
}

} // namespace

void storeKey(const QString &account, const QByteArray &pkcs8)
{
    switch (Keyring::storeNow(service(), account, QString::fromLatin1(pkcs8.toBase64())).outcome) {
    case Keyring::Stored::Outcome::stored: return;
    case Keyring::Stored::Outcome::refused: throw noSigner(QStringLiteral("the keyring refused the key"));
    case Keyring::Stored::Outcome::unavailable: throw noSigner(QStringLiteral("this computer has no keyring"));
    case Keyring::Stored::Outcome::noAnswer: break;
    }
    throw noSigner(unanswered());
}

namespace {

Key madeAndStored()
{
    Key key = newKey();
    const QByteArray der = SigningCrypto::pkcs8(key.handle());
    if (der.isEmpty())
        throw noSigner(QStringLiteral("no signing key could be made"));
    storeKey(madeKeyAccount, der);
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
    const QByteArray signature = SigningCrypto::sign(m_key.get(), data);
    if (signature.isEmpty())
        throw noSigner(QStringLiteral("the key couldn't sign"));
    return signature;
}

QByteArray Key::publicKey() const
{
    return SigningCrypto::publicKey(m_key.get());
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
    const bool own = source() == Source::own;
    const Keyring::Lookup stored = Keyring::lookUpNow(service(), own ? QString::fromLatin1(ownKeyAccount) : madeKeyAccount);
    switch (stored.outcome) {
    case Keyring::Lookup::Outcome::unavailable:
        throw noSigner(QStringLiteral("this computer has no keyring"));
    case Keyring::Lookup::Outcome::noAnswer:
        throw noSigner(unanswered());
    case Keyring::Lookup::Outcome::locked:
        throw noSigner(QStringLiteral("the keyring is locked; unlock it and try again"));
    case Keyring::Lookup::Outcome::found:
        if (std::shared_ptr<EVP_PKEY> key = owned(SigningCrypto::keyFromPkcs8(QByteArray::fromBase64(stored.password.toLatin1()))))
            return Key(std::move(key));
        // A damaged item can't sign for anything: replaced as if absent.
        break;
    case Keyring::Lookup::Outcome::noItem:
        break;
    }
    // The key of the user's certificate can only come from the user.
    if (own)
        throw noSigner(QStringLiteral("the keyring no longer holds the key of your certificate; choose your certificate again"));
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
