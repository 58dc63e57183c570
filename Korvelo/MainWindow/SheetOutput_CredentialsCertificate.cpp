// The pane that tells which certificate signs exported photos and installs the program's
// own: opened from the menu, needing no sheet.
#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"
#include "Korvelo/MetadataWindows/Credentials/CredentialsCertificateView.h"

void SheetOutput::showCredentialsCertificate()
{
    if (!signingCertificate) {
        Beep::sound();
        return;
    }
    SigningCertificate &identity = *signingCertificate;
    m_panels.showPanel(QStringLiteral("credentialsCert"), QStringLiteral("Content Credentials Certificate"), QSize(480, 260),
                       [&identity](std::function<void()>) { return new CredentialsCertificateView(identity); });
}
