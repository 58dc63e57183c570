#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MetadataWindows/CredentialsModel.h"
#include "Korvelo/MetadataWindows/CredentialsView.h"

#include <QPointer>

namespace {

const QString credentialsKey = QStringLiteral("credentials");

} // namespace

void MainController::showCredentials()
{
    const QList<int> photos = m_library ? opPhotos() : QList<int>{};
    if (photos.isEmpty()) {
        Beep::sound();
        return;
    }
    if (!m_credentialsModel) {
        m_credentialsModel = std::make_unique<CredentialsModel>();
        // An open panel follows the selection; a closed one loads nothing.
        QPointer<MainController> self(this);
        onCredentialsPhoto = [self](const QString &photo) {
            if (self && self->panels.contains(credentialsKey) && self->m_credentialsModel->needsLoad(photo))
                self->m_credentialsModel->load(photo);
        };
    }
    // Asked for again, the same photo is checked again: it may have been signed meanwhile.
    m_credentialsModel->load(m_library->photos().at(photos.first()).url());
    CredentialsModel &model = *m_credentialsModel;
    showPanel(credentialsKey, QStringLiteral("Content Credentials"), QSize(520, 440),
              [&model](std::function<void()>) { return new CredentialsView(model); });
}
