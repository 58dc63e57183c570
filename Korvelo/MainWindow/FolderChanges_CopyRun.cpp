// The Copy/Move Photos sheet's run: photos with their companion files into the folders the
// sheet names, under new names when asked, the metadata template applied to the copies and
// the project backup following.
#include "Korvelo/MainWindow/FolderChanges.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ExportWindow/CopyModel.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/FailureBanner.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetShowing.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "Platform/Threads/OperationQueue.h"

#include <QFileInfo>

#include <atomic>
#include <vector>

namespace {

// One new stem per photo; none keeps the names. Numbers for "{seqn}" are taken from the
// stored counter in one step, so a run using it meanwhile never gets the same ones.
QList<std::optional<QString>> newStems(const CopyModel &model)
{
    QList<std::optional<QString>> stems(model.photos().size());
    if (!model.renameOn)
        return stems;
    const bool numbered = model.renameTemplate.contains(QStringLiteral("{seqn}"));
    SequenceNumber number = numbered ? SequenceNumber::take(model.photos().size()) : SequenceNumber{};
    for (qsizetype i = 0; i < stems.size(); ++i) {
        Variables::Context context = model.context(int(i));
        if (numbered) {
            context.seqn = number.text();
            number.advance();
        }
        stems[i] = Variables::evaluate(model.renameTemplate, context, QString());
    }
    return stems;
}

std::optional<MetadataTemplate> templateToApply(const CopyModel &model)
{
    if (!model.applyTemplate)
        return std::nullopt;
    MetadataTemplate global = MetadataTemplate::global();
    if (global.isEmpty())
        return std::nullopt;
    return global;
}

// The template on one copy; a number it uses is taken from the stored counter there and
// then, never written back later over numbers others took. Gives the failure line.
std::optional<QString> applyTemplate(const MetadataTemplate &metadataTemplate, const QString &copy)
{
    SequenceNumber number = metadataTemplate.usesSequence() ? SequenceNumber::take(1) : SequenceNumber::current();
    try {
        metadataTemplate.applyToFile(copy, number, std::nullopt, false);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

} // namespace

void FolderChanges::copyPhotos(const CopyModel &model, const std::optional<QString> &picked)
{
    if (m_sheet.library())
        m_sheet.library()->waitForWrites();
    const QList<Photo> photos = model.photos();
    const FileOps::CopyOptions options{
        .pairing = model.pairing, .move = model.move, .overwrite = model.overwrite, .copyWAV = model.copyWAV};
    const QList<std::optional<QString>> stems = newStems(model);
    const std::optional<MetadataTemplate> metadataTemplate = templateToApply(model);
    auto taken = std::make_shared<QHash<QString, QSet<QString>>>();
    auto copies = std::make_shared<QStringList>();
    auto copied = std::make_shared<std::atomic<int>>(0);
    // Each photo's failure line, in the photos' order, from its copy or from what followed.
    auto failuresByPhoto = std::make_shared<std::vector<std::optional<QString>>>(std::size_t(photos.size()));
    // What follows a copy (the template, the backup) runs one photo after the other, in
    // the photos' order, while the next photo is copied: the template reads the copy's
    // metadata and flushes its sidecar and the folder, each flush a wait on the file
    // system's journal, and the next copy need not queue behind them. The run reports
    // only once every follow-up has ended.
    auto followUps = std::make_shared<OperationQueue>(QStringLiteral("copy run follow-ups"), 1);
    const ProjectBackup::FailureHandler tell = m_failures.redBanner();
    const bool move = model.move;
    const QString verb = move ? QStringLiteral("moved") : QStringLiteral("copied");
    QList<FileStep> steps;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const Photo photo = photos.at(i);
        const std::optional<QString> target = model.target(int(i), picked);
        const std::optional<QString> stem = stems.at(i);
        const std::size_t index = std::size_t(i);
        const bool last = i == photos.size() - 1;
        steps.append([=]() -> std::optional<QString> {
            std::optional<QString> &failure = (*failuresByPhoto)[index];
            if (!target) {
                failure = QFileInfo(photo.url()).fileName() + QStringLiteral(": no destination");
            } else {
                try {
                    const FileOps::Copied done = FileOps::copyReporting(photo, *target, stem, options, (*taken)[*target]);
                    copies->append(done.main);
                    followUps->add([=] {
                        const std::optional<QString> templateFailure =
                            metadataTemplate ? applyTemplate(*metadataTemplate, done.main) : std::nullopt;
                        // The files are at their new place whatever became of the template:
                        // the backup goes there too, or it no longer matches the project.
                        followBackup(done, move, tell);
                        if (templateFailure)
                            (*failuresByPhoto)[index] = QFileInfo(done.main).fileName() + u' ' + verb
                                                        + QStringLiteral(" without the template: ") + *templateFailure;
                        else
                            ++*copied;
                    });
                } catch (const std::exception &error) {
                    failure = QString::fromUtf8(error.what());
                }
            }
            if (last)
                followUps->waitUntilIdle();
            return std::nullopt;
        });
    }
    const qsizetype count = photos.size();
    const std::weak_ptr<Library> sheet = m_sheet.library();
    const QString title = (move ? QStringLiteral("Moving ") : QStringLiteral("Copying ")) + QString::number(count)
                          + QStringLiteral(" photos");
    const bool openAfter = model.openAfter;
    // The steps give no failure lines of their own: a template's failure comes after its
    // step has ended, so every line is kept by photo.
    runFileTask(title, steps, [=, this](const QStringList &) {
        QStringList failures;
        for (const std::optional<QString> &failure : *failuresByPhoto) {
            if (failure)
                failures.append(*failure);
        }
        if (move && m_showing.isCurrent(sheet))
            dropVanished(photos);
        reportBatch(failures,
                    QString::number(copied->load()) + QStringLiteral(" of ") + QString::number(count)
                        + QStringLiteral(" photos ") + verb,
                    counted(copied->load(), QStringLiteral("photo")) + QLatin1Char(' ') + verb
                        + QStringLiteral(" (verified)"));
        if (openAfter && !copies->isEmpty())
            m_loading.open({QFileInfo(copies->first()).absolutePath()}, false, true, false, false);
    });
}
