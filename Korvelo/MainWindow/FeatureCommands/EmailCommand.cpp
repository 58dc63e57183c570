#include "Korvelo/MainWindow/FeatureCommands/EmailCommand.h"

#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/DeliveryWindows/EmailView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/Seams/Window/OutputRuns.h"
#include "Platform/Settings/Defaults.h"

#include <QMainWindow>

#include <memory>

namespace {

// Its height follows the form, or the account editor while that takes the form's place.
const QSize sheetSize(600, 400);

} // namespace

EmailCommand::EmailCommand(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void EmailCommand::emailPhotos()
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    const QList<int> ids = library ? m_neighbours.targets.opPhotos() : QList<int>();
    // The sheet may be replaced while the dialog is open: the photos are those of the one shown now.
    const std::weak_ptr<Library> shown = library;
    const LiveNeighbours live(m_neighbours);
    QMainWindow *window = m_neighbours.window.window();
    Sheet::present(window, QStringLiteral("Send Photos via Email"), sheetSize, true, [=](Sheet::Close close) {
        return new EmailView(EmailSettings::saved(Defaults::standard()), MailAccount::saved(), int(ids.size()),
                             std::move(close), [=](const EmailSettings &settings) {
                                 const std::shared_ptr<Library> photos = shown.lock();
                                 if (live && photos && !ids.isEmpty())
                                     live->output.runEmail(settings, ids, photos);
                             });
    });
}
