#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

#include "KorveloCore/ContentCredentials/SigningCrypto.h"

namespace Provenance::Identity {

namespace {

using Refusal = SigningCrypto::OwnCertificate::Refusal;

QString refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::wrongPassword: return QStringLiteral("That password doesn't open the file.");
    case Refusal::noKey: return QStringLiteral("That file has no private key in it: choose the file with your certificate and its key.");
    case Refusal::notP256: return QStringLiteral("That key isn't an ECDSA P-256 key, the kind Korvelo signs with.");
    case Refusal::noCertificateForKey: return QStringLiteral("That file has no certificate for its key.");
    case Refusal::notForSigning:
        return QStringLiteral("That certificate isn't meant for signing: its key purposes name neither document signing nor "
                              "e-mail protection.");
    case Refusal::unreadable:
    case Refusal::none: break;
    }
    return QStringLiteral("That file isn't a certificate and key in PEM or PKCS #12 form.");
}

} // namespace

void useOwnCertificate(const QByteArray &file, const QString &password)
{
    const SigningCrypto::OwnCertificate found = SigningCrypto::ownCertificate(file, password);
    if (found.refusal != Refusal::none)
        throw Korvelo::Error(refusalText(found.refusal) + QStringLiteral(" Nothing was changed."));
    storeKey(QString::fromLatin1(ownKeyAccount), found.keyPkcs8);
    setAsideChain(QStringLiteral("Your own certificate was chosen"));
    storeChain(found.chain, Source::own);
}

void useTestCertificate()
{
    if (source() == Source::own)
        setAsideChain(QStringLiteral("The test certificate was chosen"));
    chain();
}

} // namespace Provenance::Identity
