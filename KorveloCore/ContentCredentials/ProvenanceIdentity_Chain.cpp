#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

#include "KorveloCore/ContentCredentials/C2PA_Crypto.h"
#include "KorveloCore/ContentCredentials/TimeStampAuthority.h"
#include "Platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <openssl/pem.h>
#include <openssl/x509.h>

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

std::shared_ptr<X509> parsed(const QByteArray &der)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    return std::shared_ptr<X509>(d2i_X509(nullptr, &bytes, long(der.size())), X509_free);
}

QByteArray publicKeyOf(X509 *certificate)
{
    unsigned char *bytes = nullptr;
    const int length = i2d_PUBKEY(X509_get0_pubkey(certificate), &bytes);
    QByteArray der = length > 0 ? QByteArray(reinterpret_cast<const char *>(bytes), length) : QByteArray();
    OPENSSL_free(bytes);
    return der;
}

} // namespace

QString toString(Source source)
{
    switch (source) {
    case Source::staging: return QStringLiteral("staging");
    case Source::production: return QStringLiteral("production");
    case Source::selfMade: break;
    }
    return QStringLiteral("selfMade");
}

bool signingAvailable()
{
    return source() == Source::production || Defaults::standard().boolValue(QStringLiteral("c2paSigningPreview")).value_or(false)
        || isEphemeral() || isTestStore();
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
    return Source::selfMade;
}

std::optional<QDateTime> expiry()
{
    const QList<QByteArray> found = certificates(textOf(QStringLiteral("certificate-chain.pem")).value_or(QString()));
    const std::shared_ptr<X509> leaf = found.isEmpty() ? nullptr : parsed(found.first());
    struct tm end = {};
    if (!leaf || ASN1_TIME_to_tm(X509_get0_notAfter(leaf.get()), &end) != 1)
        return std::nullopt;
    return QDateTime(QDate(end.tm_year + 1900, end.tm_mon + 1, end.tm_mday), QTime(end.tm_hour, end.tm_min, end.tm_sec), QTimeZone::utc());
}

QList<QByteArray> certificates(const QString &pem)
{
    QList<QByteArray> found;
    for (const QString &piece : pem.split(endMarker)) {
        const qsizetype begin = piece.indexOf(beginMarker);
        if (begin < 0)
            continue;
        const QByteArray block = (piece.mid(begin) + endMarker + QLatin1Char('\n')).toUtf8();
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(block.constData(), int(block.size())), BIO_free);
        std::unique_ptr<X509, decltype(&X509_free)> certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), X509_free);
        unsigned char *bytes = nullptr;
        const int length = certificate ? i2d_X509(certificate.get(), &bytes) : -1;
        if (length > 0)
            found.append(QByteArray(reinterpret_cast<const char *>(bytes), length));
        OPENSSL_free(bytes);
    }
    return found;
}

bool matches(const QString &pem, const Key &key)
{
    const QList<QByteArray> found = certificates(pem);
    const std::shared_ptr<X509> first = found.isEmpty() ? nullptr : parsed(found.first());
    return first && publicKeyOf(first.get()) == key.publicKey();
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
