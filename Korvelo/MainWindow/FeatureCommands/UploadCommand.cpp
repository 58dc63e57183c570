#include "Korvelo/MainWindow/FeatureCommands/UploadCommand.h"

#include "Korvelo/Common/Sheet.h"
#include "Korvelo/DeliveryWindows/UploadView.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetOutput.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace {

const QSize uploadSheetSize(560, 420);

} // namespace

UploadCommand::UploadCommand(MainController &main)
    : m_main(main)
{
}

void UploadCommand::present(const QList<int> &ids, QWidget *on)
{
    // The sheet may be replaced while the dialog is open: the photos are those of the one shown now.
    const std::weak_ptr<Library> shown = m_main.library();
    const QPointer<SheetOutput> output(&m_main.sheetOutput());
    Sheet::present(on ? on : m_main.window(), QStringLiteral("Upload"), uploadSheetSize, false, [=](Sheet::Close close) {
        return new UploadView(
            new UploadModel(int(ids.size())), std::move(close),
            [=](const UploadConnection &connection, bool jpegs) {
                if (const std::shared_ptr<Library> library = shown.lock(); output && library)
                    output->runUpload(connection, jpegs, ids, library);
            },
            false);
    });
}
