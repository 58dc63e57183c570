/*
 * Opens the upload dialog and, once confirmed, passes the connection, the JPEG choice and the
 * photo positions to the window's upload run. The dialog holds only weak links to the sheet and
 * the neighbours, so leaving it open keeps neither alive.
 */
#include "Korvelo/MainWindow/FeatureCommands/UploadCommand.h"

#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/DeliveryWindows/UploadView.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/Seams/Window/OutputRuns.h"

#include <QMainWindow>

#include <memory>

namespace {

const QSize uploadSheetSize(560, 420);

} // namespace

UploadCommand::UploadCommand(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void UploadCommand::present(const QList<int> &ids, QWidget *on)
{
    // The sheet may be replaced while the dialog is open: the photos are those of the one shown now.
    const std::weak_ptr<Library> shown = m_neighbours.window.library();
    const LiveNeighbours live(m_neighbours);
    QWidget *parent = on ? on : m_neighbours.window.window();
    Sheet::present(parent, QStringLiteral("Upload"), uploadSheetSize, false, [=](Sheet::Close close) {
        return new UploadView(
            new UploadModel(int(ids.size())), std::move(close),
            [=](const UploadConnection &connection, bool jpegs) {
                // The ids are positions in the library shown at opening, so they are used with
                // that library or not at all: once it is gone, confirming starts nothing.
                if (const std::shared_ptr<Library> library = shown.lock(); live && library)
                    live->output.runUpload(connection, jpegs, ids, library);
            },
            false);
    });
}
