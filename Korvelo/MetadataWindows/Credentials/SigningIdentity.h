#pragma once

#include "Korvelo/MetadataWindows/Credentials/SigningCertificate.h"

// The certificate pane's view of this computer's Content Credentials signing identity
// (its key in the keyring, its chain in the store folder). Main thread.
class SigningIdentity : public SigningCertificate
{
public:
    Source source() const override;
    QString certificateRequest() override;
    void installCertificate(const QString &pem, Source source) override;
};
