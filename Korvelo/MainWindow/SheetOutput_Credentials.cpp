#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MetadataWindows/CredentialsModel.h"
#include "Korvelo/MetadataWindows/CredentialsView.h"

#include <QPointer>

namespace {

const QString credentialsKey = QStringLiteral("credentials");

} // namespace

void SheetOutput::showCredentials()
{
    const QList<int> photos = m_main.library() ? m_main.sheetTargets().opPhotos() : QList<int>{};
    if (photos.isEmpty()) {
        Beep::sound();
        return;
    }
    if (!m_credentialsModel) {
        m_credentialsModel = std::make_unique<CredentialsModel>();
        // An open panel follows the selection; a closed one loads nothing.
        QPointer<SheetOutput> self(this);
        m_main.sheetStatus().onCredentialsPhoto = [self](const QString &photo) {
            if (self && self->m_main.panelWindows().panels.contains(credentialsKey) && self->m_credentialsModel->needsLoad(photo))
                self->m_credentialsModel->load(photo);
        };
    }
    // Asked for again, the same photo is checked again: it may have been signed meanwhile.
    m_credentialsModel->load(m_main.library()->photos().at(photos.first()).url());
    CredentialsModel &model = *m_credentialsModel;
    m_main.panelWindows().showPanel(credentialsKey, QStringLiteral("Content Credentials"), QSize(520, 440),
                     [&model](std::function<void()>) { return new CredentialsView(model); });
}
