/*
 * Opens the export window on the photos the command acts on: it gathers their positions, turns
 * them into photos and variable contexts, and gives both to a model that the dialog and the caller
 * share. The export itself starts from the dialog's callback, which may come after showExport has
 * returned and so carries its own copies of all it needs.
 */
#include "Korvelo/MainWindow/FeatureCommands/ExportCommand.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ExportWindow/ExportDialogModel.h"
#include "Korvelo/ExportWindow/ExportDialogView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"

#include <QMainWindow>

namespace {

const QSize exportWindowSize(940, 760);

} // namespace

std::shared_ptr<ExportDialogModel> ExportCommand::showExport(bool wholeSheetIfNoneSelected)
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    if (!library)
        return nullptr;
    QList<int> ids = m_neighbours.targets.opPhotos();
    if (ids.isEmpty() && wholeSheetIfNoneSelected)
        ids = library->visible();
    if (ids.isEmpty()) {
        Beep::sound();
        m_neighbours.messages.showBanner(QStringLiteral("Select the photos to export first."), false, false);
        return nullptr;
    }
    // Comes before the contexts and photos are copied, so both are taken once pending writes are
    // done.
    library->waitForWrites();
    const QList<Variables::Context> contexts = m_neighbours.targets.contexts(ids);
    QList<Photo> photos;
    // Photos, contexts and ids share one order: index i must mean the same photo in all three.
    for (int id : std::as_const(ids))
        photos.append(library->photos().at(id));
    auto model = std::make_shared<ExportDialogModel>(photos, [contexts](int i) { return contexts.at(i); });
    QWidget *parent = m_neighbours.window.keyWindow();
    const LiveNeighbours live(m_neighbours);
    Sheet::present(parent, QStringLiteral("Export"), exportWindowSize, false, [model, live, ids, contexts](Sheet::Close close) {
        return new ExportDialogView(model, std::move(close),
                                    [live, ids, contexts](const ExportJob &job, const std::optional<QString> &folder) {
                                        // A fresh command is built from the live neighbours, since
                                        // this one may be gone by then.
                                        if (live)
                                            ExportCommand(*live).runExport(job, ids, contexts, folder);
                                    });
    });
    return model;
}
