/*
 * Opens the rename and copy/move dialogs for the chosen photos and carries out what the user
 * confirms. Both work from a snapshot of the photos and their template contexts taken before the
 * dialog opens, so a sheet that changes meanwhile does not alter what is acted on. A confirmed
 * copy or move goes to the window's file batches; a confirmed rename runs here and ends by reading
 * the sheet again.
 */
#include "Korvelo/MainWindow/FileSheets.h"

#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ExportWindow/CopyView.h"
#include "Korvelo/ExportWindow/RenameView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/Seams/Sheet/FileBatches.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "KorveloCore/Photos/FileOps.h"

#include <QMainWindow>
#include <QSet>

namespace {

const QSize renameSize(620, 440);
const QSize copySize(580, 500);

} // namespace

FileSheets::FileSheets(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
{
}

std::optional<FileSheets::Operation> FileSheets::operation(const QString &verb) const
{
    const std::optional<QList<int>> positions = m_neighbours.targets.needPhotos(verb);
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    if (!positions || !library)
        return std::nullopt;
    // Both lists are filled from the same positions, and the dialogs rely on entry i meaning the
    // same photo in each.
    Operation operation{{}, m_neighbours.targets.contexts(*positions)};
    for (int position : *positions)
        operation.photos.append(library->photos().at(position));
    return operation;
}

void FileSheets::copyMovePhotos()
{
    std::optional<Operation> chosen = operation(QStringLiteral("copy or move"));
    if (!chosen)
        return;
    const LiveNeighbours live(m_neighbours);
    Sheet::present(m_neighbours.window.keyWindow(), QStringLiteral("Copy/Move Photos"), copySize, false,
                   [live, chosen = std::move(*chosen)](Sheet::Close close) {
                       // The model asks for a context by photo index; the lambda owns its own copy
                       // of the list, so it stays valid for as long as the model does.
                       auto model = std::make_shared<CopyModel>(chosen.photos,
                                                                [contexts = chosen.contexts](int i) { return contexts.at(i); });
                       return new CopyView(std::move(model), std::move(close),
                                           [live](const std::shared_ptr<CopyModel> &confirmed,
                                                  const std::optional<QString> &picked) {
                                               if (live)
                                                   live->files.copyPhotos(*confirmed, picked);
                                           });
                   });
}

void FileSheets::renamePhotos()
{
    std::optional<Operation> chosen = operation(QStringLiteral("rename"));
    if (!chosen)
        return;
    const QList<Photo> photos = chosen->photos;
    const QList<Variables::Context> contexts = chosen->contexts;
    const LiveNeighbours live(m_neighbours);
    Sheet::present(m_neighbours.window.keyWindow(), QStringLiteral("Rename Photos"), renameSize, false,
                   [live, photos, contexts](Sheet::Close close) {
                       RenameModel model(photos, [contexts](int i) { return contexts.at(i); });
                       return new RenameView(std::move(model), std::move(close),
                                             [live, photos](const QStringList &stems) {
                                                 // The rename runs on a new object made from the live
                                                 // neighbours, because the one that opened the dialog
                                                 // may no longer exist.
                                                 if (live)
                                                     FileSheets(*live).rename(photos, stems);
                                             });
                   });
}

void FileSheets::rename(const QList<Photo> &photos, const QStringList &stems)
{
    QList<QList<FileOps::Move>> plan;
    try {
        plan = FileOps::renamePlan(photos, stems);
        FileOps::rename(plan);
    } catch (const std::exception &error) {
        // A failure in planning or in renaming ends up here and returns before the rescan, so the
        // sheet and its selection stay as they were.
        m_neighbours.messages.showError(QStringLiteral("Nothing was renamed"), error);
        return;
    }
    // Collects the paths to select after the rescan. A photo's plan may move several files, and
    // only the move that starts at the photo's own path gives its new one: with a.jpg to b.jpg and
    // a.xmp to b.xmp, b.jpg is selected. A photo without such a move keeps its old path.
    QSet<QString> renamed;
    for (int i = 0; i < photos.size(); ++i) {
        QString now = photos.at(i).url();
        for (const FileOps::Move &move : plan.value(i))
            if (move.from == photos.at(i).url())
                now = move.to;
        renamed.insert(now);
    }
    m_neighbours.loading.rescan(renamed);
}
