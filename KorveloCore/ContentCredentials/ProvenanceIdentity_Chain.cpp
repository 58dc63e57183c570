#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"
#include "KorveloCore/ContentCredentials/SigningCrypto.h"
#include "KorveloCore/ContentCredentials/TimeStampAuthority.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

namespace Provenance::Identity {

namespace {

const QString beginMarker = QStringLiteral("-----BEGIN CERTIFICATE-----");
const QString endMarker = QStringLiteral("-----END CERTIFICATE-----");

std::optional<QString> textOf(const QString &name)
{
    QFile file(QDir(folder()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString toString(Source source)
{
    switch (source) {
    case Source::staging: return QStringLiteral("staging");
    case Source::production: return QStringLiteral("production");
    case Source::own: return QStringLiteral("own");
    case Source::selfMade: break;
    }
    return QStringLiteral("selfMade");
}

bool signingAvailable()
{
    return QFile::exists(QDir(folder()).filePath(QStringLiteral("certificate-chain.pem"))) || isEphemeral() || isTestStore();
}

Source source()
{
    if (!QFile::exists(QDir(folder()).filePath(QStringLiteral("certificate-chain.pem"))))
        return Source::selfMade;
    const QString note = textOf(QStringLiteral("certificate-source")).value_or(QString()).trimmed();
    if (note == QLatin1String("production"))
        return Source::production;
    if (note == QLatin1String("staging"))
        return Source::staging;
    if (note == QLatin1String("own"))
        return Source::own;
    return Source::selfMade;
}

std::optional<QDateTime> expiry()
{
    const QList<QByteArray> found = certificates(textOf(QStringLiteral("certificate-chain.pem")).value_or(QString()));
    return found.isEmpty() ? std::nullopt : SigningCrypto::certificateExpiry(found.first());
}

QList<QByteArray> certificates(const QString &pem)
{
    QList<QByteArray> found;
    for (const QString &piece : pem.split(endMarker)) {
        const qsizetype begin = piece.indexOf(beginMarker);
        if (begin < 0)
            continue;
        const QByteArray block = (piece.mid(begin) + endMarker + QLatin1Char('\n')).toUtf8();
        if (const QByteArray der = SigningCrypto::certificateDer(block); !der.isEmpty())
            found.append(der);
    }
    return found;
}

bool matches(const QString &pem, const Key &key)
{
    const QList<QByteArray> found = certificates(pem);
    if (found.isEmpty())
        return false;
    const QByteArray certified = SigningCrypto::certificatePublicKey(found.first());
    return !certified.isEmpty() && certified == key.publicKey();
}

std::optional<QUrl> timestampURL()
{
    const QUrl url(Defaults::standard().stringValue(QStringLiteral("c2paTimestampURL")).value_or(QString()), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

C2PA::ClaimSigner signer(const std::optional<QUrl> &timestampURL)
{
    const Key signing = key();
    const QString pem = chain();
    if (!matches(pem, signing))
        throw noSigner(QStringLiteral("the certificate isn't for this computer's signing key"));
    C2PA::ClaimSigner made;
    made.chain = certificates(pem);
    made.sign = [signing](const QByteArray &data) {
        const QByteArray raw = C2PA::Crypto::rawSignature(signing.sign(data), 32);
        if (raw.isEmpty())
            throw noSigner(QStringLiteral("the key couldn't sign"));
        return raw;
    };
    if (timestampURL)
        made.timeStamp = [url = *timestampURL](const QByteArray &data) { return TimeStampAuthority::stamp(url, data); };
    return made;
}

} // namespace Provenance::Identity
