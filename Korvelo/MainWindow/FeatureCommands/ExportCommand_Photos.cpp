// Photo files: destinations, names, watermark texts and IPTC values worked out on the main
// thread; each photo rendered and written on the global thread pool; the end reported and
// the after-action carried out back on the main thread.
#include "Korvelo/MainWindow/FeatureCommands/ExportCommand.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/Seams/Sheet/FileBatches.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/Common/Controls/TaskRow.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "KorveloCore/Projects/ProjectExports.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Drives/Volumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QThreadPool>

namespace {

TaskRow exportRow(const QString &key, qsizetype count, double fraction)
{
    return TaskRow{.title = QStringLiteral("Exporting ") + QString::number(count) + QStringLiteral(" photos"),
                   .fraction = fraction,
                   .showsBar = true,
                   .key = key};
}

// The folder a photo starts from for a new folder beside it: a project's RAW photos go to
// its finished-photos side, never among the originals. One answer per folder of photos.
class StartingFolders
{
public:
    QString of(const Photo &photo)
    {
        const QString folder = FileName::folder(photo.url());
        auto found = m_answers.constFind(folder);
        if (found == m_answers.constEnd())
            found = m_answers.insert(folder, ProjectExports::folderFor(photo.url()).value_or(folder));
        return *found;
    }

private:
    QHash<QString, QString> m_answers;
};

// The template typed with "/" split into folder levels before it is filled, each filled
// level cleaned to one name (levels that clean to nothing dropped): a value holding "/"
// or ".." stays one folder inside the start.
QString subfolder(const QString &start, const QString &typed, const Variables::Context &context)
{
    QString folder = start;
    for (const QString &level : UnicodeText::trimBlanks(typed).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString name = FileName::safe(Variables::evaluate(level, context), QString());
        if (!name.isEmpty())
            folder = QDir(folder).filePath(name);
    }
    return folder;
}

std::optional<QString> destination(const ExportJob &job, const Photo &photo, const Variables::Context &context,
                                   const std::optional<QString> &picked, StartingFolders &starts)
{
    switch (job.location) {
    case ExportJob::Location::Subfolder:
        return subfolder(starts.of(photo), job.subfolder, context);
    case ExportJob::Location::Folder:
        return job.folderPath && !job.folderPath->isEmpty() ? job.folderPath : std::nullopt;
    case ExportJob::Location::Original:
        return FileName::folder(photo.url());
    case ExportJob::Location::Ask:
        return picked;
    }
    return std::nullopt;
}

// The photo's IPTC values with the global template's changes when the job applies it;
// empty fields left out.
IPTC::Values iptcValues(const Variables::Context &context, const std::optional<MetadataTemplate> &metadataTemplate)
{
    IPTC::Values values = context.iptc;
    if (metadataTemplate)
        for (const auto &[field, text] : metadataTemplate->changes(values, &context).asKeyValueRange())
            values[field] = text.value_or(QString());
    values.removeIf([](const auto &entry) { return entry.value().isEmpty(); });
    return values;
}

// The folder the user named for the photos, if any. It keeps its drive: once that drive
// is unplugged, a later export there fails its photos instead of filling the empty mount
// point beneath.
std::optional<QString> namedFolder(const ExportJob &job, const std::optional<QString> &picked)
{
    const std::optional<QString> named = job.location == ExportJob::Location::Folder ? job.folderPath
                                         : job.location == ExportJob::Location::Ask ? picked
                                                                                    : std::nullopt;
    return named && !named->isEmpty() ? named : std::nullopt;
}

QString skippedNote(int skipped)
{
    return skipped == 0 ? QString()
                        : QStringLiteral(" (") + QString::number(skipped) + QStringLiteral(" skipped: already there)");
}

// The end of a run, on the main thread: the report, then the after-action for what was
// written (also after an alert).
void finish(const CommandNeighbours &neighbours, const QString &key, const ExportJob &job, const ExportSettings &settings,
            qsizetype count, const PhotoExport::Result &result)
{
    neighbours.window.endTask(key);
    const QString note = skippedNote(result.skipped);
    neighbours.files.reportBatch(
        result.failures,
        QString::number(result.written.size()) + QStringLiteral(" of ") + QString::number(count)
            + QStringLiteral(" photos exported") + note,
        QStringLiteral("Exported ") + FolderChanges::counted(result.written.size(), QStringLiteral("photo"))
            + QStringLiteral(" as ") + ExportSettings::text(settings.format) + note);
    if (result.written.isEmpty())
        return;
    switch (job.after) {
    case ExportJob::After::Nothing:
        break;
    case ExportJob::After::Finder:
        FileManager::showItems(result.written);
        break;
    case ExportJob::After::Sheet: {
        QStringList folders;
        for (const QString &file : result.written)
            if (!folders.contains(FileName::folder(file)))
                folders.append(FileName::folder(file));
        neighbours.loading.open(folders, false, true, false, false);
        break;
    }
    }
}

} // namespace

ExportCommand::PhotoRun ExportCommand::planPhotos(const ExportJob &job, const QList<Photo> &photos,
                                                  const QList<Variables::Context> &contexts,
                                                  const std::optional<QString> &picked,
                                                  const QList<FramePlacement> &placements)
{
    PhotoRun run;
    run.settings = job.settings;
    run.settings.watermark = job.watermarkOn ? std::optional(job.watermark) : std::nullopt;
    run.skipTaken = job.existing == ExportJob::Existing::Skip;
    const bool numbered = job.renameOn && job.rename.contains(QStringLiteral("{seqn}"));
    SequenceNumber number = numbered ? SequenceNumber::take(photos.size()) : SequenceNumber{};
    const std::optional<MetadataTemplate> metadataTemplate =
        job.applyTemplate ? std::optional(MetadataTemplate::global()) : std::nullopt;
    StartingFolders starts;
    for (qsizetype at = 0; at < photos.size(); ++at) {
        const Photo &photo = photos[at];
        Variables::Context context = contexts.at(at);
        if (numbered) {
            context.seqn = number.text();
            number.advance();
        }
        run.items.append(PhotoExport::Item{
            .photo = photo,
            .folder = destination(job, photo, context, picked, starts),
            .stem = job.renameOn ? Variables::evaluate(job.rename, context) : FileName::stem(photo.url()),
            .watermarkText = run.settings.watermark ? Variables::evaluate(run.settings.watermark->text, context)
                                                    : QString(),
            .iptc = iptcValues(context, metadataTemplate),
            .placement = placements.value(at, FramePlacement::centre()),
        });
    }
    return run;
}

void ExportCommand::runPhotoExport(const ExportJob &job, const QList<Photo> &photos,
                                   const QList<Variables::Context> &contexts, const std::optional<QString> &picked,
                                   const QList<FramePlacement> &placements)
{
    const PhotoRun run = planPhotos(job, photos, contexts, picked, placements);
    const qsizetype count = photos.size();
    const QString key = TaskRow::runKey(QStringLiteral("export"));
    m_neighbours.window.showTask(exportRow(key, count, 0));
    // Made here, on the main thread where it lives, before the worker asks it about drives.
    const Volumes *volumes = &Volumes::shared();
    if (const std::optional<QString> named = namedFolder(job, picked))
        Volumes::shared().rememberDriveOf(*named);
    const LiveNeighbours live(m_neighbours);
    QThreadPool::globalInstance()->start([live, key, job, run, count, volumes] {
        const auto progress = [live, key, count](qsizetype done) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [live, key, count, done] {
                    if (live)
                        live->window.showTask(exportRow(key, count, double(done) / double(count)));
                },
                Qt::QueuedConnection);
        };
        const PhotoExport::Result result = PhotoExport::run(run.items, run.settings, run.skipTaken, *volumes, progress);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [live, key, job, settings = run.settings, count, result] {
                if (live)
                    finish(*live, key, job, settings, count, result);
            },
            Qt::QueuedConnection);
    });
}
