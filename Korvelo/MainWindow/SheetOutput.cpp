#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MetadataWindows/CredentialsModel.h"

SheetOutput::SheetOutput(MainController &main)
    : m_main(main)
{
}

SheetOutput::~SheetOutput() = default;

// The controller's commands that callers still reach through it.
void MainController::uploadPhotos(const std::optional<QList<int>> &ids) { m_sheetOutput->uploadPhotos(ids); }
void MainController::sharePhotos(const std::optional<QList<int>> &ids) { m_sheetOutput->sharePhotos(ids); }
void MainController::sendEmail(const EmailSettings &settings, const QList<int> &ids,
                               const std::shared_ptr<Library> &library, const MailAccount &account)
{
    m_sheetOutput->sendEmail(settings, ids, library, account);
}
void MainController::editPhotos(const std::optional<QString> &app, bool single) { m_sheetOutput->editPhotos(app, single); }
void MainController::showCredentials() { m_sheetOutput->showCredentials(); }
CredentialsModel *MainController::credentialsModel() const { return m_sheetOutput->credentialsModel(); }
void MainController::showCredentialsCertificate() { m_sheetOutput->showCredentialsCertificate(); }
void MainController::takeSnapshot() { m_sheetOutput->takeSnapshot(); }
void MainController::pasteSnapshot() { m_sheetOutput->pasteSnapshot(); }
