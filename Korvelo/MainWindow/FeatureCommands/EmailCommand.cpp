#include "Korvelo/MainWindow/FeatureCommands/EmailCommand.h"

#include "Korvelo/Common/Sheet.h"
#include "Korvelo/DeliveryWindows/EmailView.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Platform/Defaults.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace {

// Its height follows the form, or the account editor while that takes the form's place.
const QSize sheetSize(600, 400);

} // namespace

EmailCommand::EmailCommand(MainController &main)
    : m_main(main)
{
}

void EmailCommand::emailPhotos()
{
    const std::shared_ptr<Library> library = m_main.library();
    const QList<int> ids = library ? m_main.sheetTargets().opPhotos() : QList<int>();
    // The sheet may be replaced while the dialog is open: the photos are those of the one shown now.
    const std::weak_ptr<Library> shown = library;
    const QPointer<SheetOutput> output(&m_main.sheetOutput());
    Sheet::present(m_main.window(), QStringLiteral("Send Photos via Email"), sheetSize, true, [=](Sheet::Close close) {
        return new EmailView(EmailSettings::saved(Defaults::standard()), MailAccount::saved(), int(ids.size()),
                             std::move(close), [=](const EmailSettings &settings) {
                                 const std::shared_ptr<Library> photos = shown.lock();
                                 if (output && photos && !ids.isEmpty())
                                     output->runEmail(settings, ids, photos);
                             });
    });
}
