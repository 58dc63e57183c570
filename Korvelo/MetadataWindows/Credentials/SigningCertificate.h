#pragma once

#include <QString>

// What the signing certificate pane needs of the program's Content Credentials signing
// identity: which certificate signs exports, a signing request for its key, and the
// installation of the certificate that comes back. Failures throw Korvelo::Error whose
// sentence the pane shows as it is; a failed install changes nothing.
class SigningCertificate
{
public:
    enum class Source {
        selfMade,   // no certificate installed: the test certificate made on this computer
        staging,    // a chain installed for testing against a certificate authority
        production, // the program's own certificate
        own,        // the user's own certificate and key
    };

    virtual ~SigningCertificate() = default;

    virtual Source source() const = 0;
    // The request for the signing key, as PEM text.
    virtual QString certificateRequest() = 0;
    // Installs a PEM certificate chain for `source`, after checking it is for this
    // computer's signing key and issued to the program's maker.
    virtual void installCertificate(const QString &pem, Source source) = 0;
};
