/*
 * Passes the certificate pane's calls on to the functions of Provenance::Identity, translating
 * between the two Source enums in both directions. Nothing is stored or caught here, so errors
 * thrown below reach the pane.
 */
#include "Korvelo/MetadataWindows/Credentials/SigningIdentity.h"

#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

namespace Identity = Provenance::Identity;

SigningCertificate::Source SigningIdentity::source() const
{
    switch (Identity::source()) {
    case Identity::Source::staging: return Source::staging;
    case Identity::Source::production: return Source::production;
    case Identity::Source::own: return Source::own;
    case Identity::Source::selfMade: break;
    }
    // Also the answer for a value outside the listed ones.
    return Source::selfMade;
}

QString SigningIdentity::certificateRequest()
{
    // The qualifier matters: the bare name would be this method calling itself.
    return Identity::certificateRequest();
}

void SigningIdentity::installCertificate(const QString &pem, Source source)
{
    // Compared by name, not cast, so the two enums needn't list their values in the same order.
    const Identity::Source stored = source == Source::production ? Identity::Source::production
        : source == Source::staging                              ? Identity::Source::staging
        : source == Source::own                                  ? Identity::Source::own
                                                                 : Identity::Source::selfMade;
    Identity::installCertificate(pem, stored);
}
