#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

#include "KorveloCore/ContentCredentials/SigningCrypto.h"

#include <stdexcept>

namespace Provenance::Identity {

namespace {

Korvelo::Error failed(const std::runtime_error &what)
{
    return noSigner(QStringLiteral("couldn't make the ") + QLatin1String(what.what()));
}

} // namespace

QString selfMadeChain(const Key &key)
{
    try {
        return SigningCrypto::selfMadeChain(key.handle());
    } catch (const std::runtime_error &what) {
        throw failed(what);
    }
}

QString certificateRequest()
{
    const Key signing = key();
    try {
        return SigningCrypto::certificateRequest(signing.handle());
    } catch (const std::runtime_error &what) {
        throw failed(what);
    }
}

void installCertificate(const QString &pem, Source source)
{
    const QList<QByteArray> found = certificates(pem);
    if (found.isEmpty())
        throw Korvelo::Error(QStringLiteral("That file has no certificate in it."));
    const Key signing = key();
    if (!matches(pem, signing))
        throw Korvelo::Error(QStringLiteral("That certificate is for a different signing key, not this computer's. Nothing was changed."));
    if (!SigningCrypto::issuedToSubject(found.first()))
        throw Korvelo::Error(QStringLiteral("That certificate isn't issued to Korvelo (") + QLatin1String(organization) + QStringLiteral(", ")
                             + QLatin1String(country) + QStringLiteral("). Nothing was changed."));
    storeChain(pem, source);
}

bool isTestCertificate()
{
    const Source installed = source();
    return installed != Source::production && installed != Source::own;
}

} // namespace Provenance::Identity
