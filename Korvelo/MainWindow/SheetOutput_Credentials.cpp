#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/MainWindowViews.h"
#include "Korvelo/MetadataWindows/Credentials/CredentialsModel.h"
#include "Korvelo/MetadataWindows/Credentials/CredentialsView.h"
#include "Korvelo/SheetChrome/SheetContainer.h"

#include <QPointer>
#include <QScrollArea>

namespace {

// Room for the report's lines beside the photos, most of the sheet left to the grid.
constexpr int credentialsPaneWidth = 360;

} // namespace

void SheetOutput::showCredentials()
{
    // Asked for while it shows, the pane goes and the photos get their room back.
    if (credentialsShown()) {
        m_credentialsPane->hide();
        return;
    }
    const QList<int> photos = m_sheet.library() ? m_targets.opPhotos() : QList<int>{};
    if (photos.isEmpty()) {
        Beep::sound();
        return;
    }
    if (!m_credentialsModel) {
        m_credentialsModel = std::make_unique<CredentialsModel>();
        // A shown pane follows the selection; a hidden one loads nothing.
        QPointer<SheetOutput> self(this);
        m_credentialsPhoto = [self](const QString &photo) {
            if (self && self->credentialsShown() && self->m_credentialsModel->needsLoad(photo))
                self->m_credentialsModel->load(photo);
        };
    }
    // Each showing checks the photo again: it may have been signed meanwhile.
    m_credentialsModel->load(m_sheet.library()->photos().at(photos.first()).url());
    if (!m_credentialsPane)
        m_credentialsPane = makeCredentialsPane();
    m_credentialsPane->show();
}

bool SheetOutput::credentialsShown() const
{
    return m_credentialsPane && !m_credentialsPane->isHidden();
}

// Beside the photos, never over them: the sheet narrows the grid to make room.
QWidget *SheetOutput::makeCredentialsPane()
{
    auto *pane = new QScrollArea;
    pane->setWidgetResizable(true);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setWidget(new CredentialsView(*m_credentialsModel));
    pane->hide();
    m_sheet.views().sheet->setSidePane(pane, credentialsPaneWidth);
    return pane;
}
