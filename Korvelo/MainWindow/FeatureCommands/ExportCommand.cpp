#include "Korvelo/MainWindow/FeatureCommands/ExportCommand.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/Seams/Window/OutputRuns.h"
#include "KorveloCore/Support/FileName.h"

#include <QTimer>

ExportCommand::ExportCommand(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void ExportCommand::runExport(const ExportJob &job, const QList<int> &ids, const QList<Variables::Context> &contexts,
                              const std::optional<QString> &picked)
{
    // Remembered before anything can fail or be cancelled: the e-mail and upload commands
    // and the next export start from the job the user last started.
    ExportJob::setSaved(job);
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    if (!library)
        return;
    // The files are read as they are on disk: the sheet's queued metadata writes first.
    library->waitForWrites();
    QList<Photo> photos;
    QList<Variables::Context> kept;
    for (qsizetype at = 0; at < ids.size() && at < contexts.size(); ++at)
        if (ids[at] >= 0 && ids[at] < library->photos().size()) {
            photos.append(library->photos().at(ids[at]));
            kept.append(contexts[at]);
        }
    if (job.kind == ExportJob::Kind::Photos) {
        if (job.settings.scaling != ExportSettings::Scaling::Social) {
            runPhotoExport(job, photos, kept, picked, {});
            return;
        }
        // The export window's sheet ends first; the crop sheet follows on the next turn.
        const LiveNeighbours live(m_neighbours);
        QTimer::singleShot(0, [live, job, photos, kept, picked] {
            if (!live)
                return;
            live->output.checkSocialCrop(
                photos, job.settings.social, QStringLiteral("Export"),
                [live, job, photos, kept, picked](const SocialSize &size, const QList<FramePlacement> &placements) {
                    ExportJob cut = job;
                    cut.settings.social = size;
                    QTimer::singleShot(0, [live, cut, photos, kept, picked, placements] {
                        if (live)
                            ExportCommand(*live).runPhotoExport(cut, photos, kept, picked, placements);
                    });
                });
        });
        return;
    }
    QList<Exporters::Item> items;
    for (qsizetype at = 0; at < photos.size(); ++at)
        items.append(Exporters::Item{photos[at], kept[at]});
    if (job.kind == ExportJob::Kind::Gallery) {
        runGallery(job, items);
        return;
    }
    // The sheet's first folder names the file; a sheet without one (a search) says what it is.
    const QString defaultName =
        library->folders().isEmpty() ? QStringLiteral("Export") : FileName::name(library->folders().first());
    runList(job, items, defaultName);
}
