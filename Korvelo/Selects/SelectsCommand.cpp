/*
 * Runs Copy to Selects from the sheet to the final banner. copyToSelects() builds a model from the
 * open library and presents the sheet; its copy button leads to runSelects(), which tags the
 * live-request photos, takes a snapshot of the plan and copies on a pool thread. Progress and the
 * result are posted back to the main thread, where finish() hands the batches to Lightroom and
 * reports. The host is main-thread only and goes with its window, so callbacks that run later test
 * a guarded window pointer before they touch it.
 */
#include "Korvelo/Selects/SelectsCommand.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/Common/Controls/TaskRow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Library/LibraryStacks.h"
#include "Korvelo/Selects/SelectsHost.h"
#include "Korvelo/Selects/SelectsReview.h"
#include "Korvelo/Selects/SelectsView.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Projects/ProjectWatch.h"
#include "KorveloCore/Selects/SelectsBatches.h"
#include "KorveloCore/Selects/SelectsRun.h"
#include "Platform/Threads/MainThread.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QThreadPool>

namespace {

constexpr QSize selectsSheetSize(560, 470);

std::optional<QString> askForCatalog(QWidget *parent, const std::optional<QString> &current)
{
    // Opens in the current catalogue's folder when there is one. A cancelled dialog gives an empty
    // string, returned as no value so the caller can keep the catalogue it has.
    const QString chosen = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Which Lightroom catalogue should this event's Selects go into?"),
        current ? QFileInfo(*current).path() : QString(), QStringLiteral("Lightroom catalogues (*.lrcat)"));
    return chosen.isEmpty() ? std::nullopt : std::optional(chosen);
}

TaskRow copyingRow(const QString &key, int entries, double fraction)
{
    return TaskRow{SelectsRun::taskTitle(entries), fraction, true, std::nullopt, key, TaskRow::State::Working};
}

// The chosen catalogue is remembered with the project, read afresh so the run's old copy
// of the project overwrites nothing changed meanwhile.
void rememberCatalog(Project &project, const QString &catalog)
{
    // Standardised before the comparison, so another spelling of the stored path doesn't cause a
    // needless write.
    const QString path = Project::standardised(catalog);
    if (project.lightroomCatalog == path)
        return;
    // If the project can no longer be loaded, nothing is stored and the run's copy keeps its old
    // catalogue as well.
    std::optional<Project> stored = Project::load(project.root());
    if (!stored)
        return;
    stored->lightroomCatalog = path;
    ProjectStore::update(*stored);
    // The run's own copy is brought up to date too, because finish() passes it to
    // SelectsBatches::send() next.
    project.lightroomCatalog = path;
}

// What a run takes from the window: plain values, as they cross to the worker and back.
struct Run
{
    QList<Selects::Entry> plan;
    QList<Photo> planned;
    int updated = 0;
    std::optional<Project> project;
    bool toLightroom = false;
    SelectsBatches::Choice choice;
    QString taskKey; // the run's row in the navigator
};

// The last step of a run, on the main thread. A single failure is enough to show the alert and
// leave out the Lightroom hand-over, even if other photos were copied. The task row is removed,
// the project watched and the backup status refreshed in either case.
void finish(SelectsHost &host, Run run, const Selects::CopyResult &result)
{
    host.endTask(run.taskKey);
    std::optional<Project> &project = run.project;
    if (project)
        ProjectWatch::shared().watch(*project);
    const int entries = int(run.plan.size());
    if (!result.failures.isEmpty()) {
        Alert alert;
        alert.message = SelectsRun::failureMessage(result.photos, entries);
        alert.informative = SelectsRun::failureDetails(result.failures);
        alert.buttons = {QStringLiteral("OK")};
        host.runAlert(alert);
    } else {
        SelectsBatches::Sent sent;
        if (project && run.toLightroom) {
            if (run.choice.catalog)
                rememberCatalog(*project, *run.choice.catalog);
            sent = SelectsBatches::send(run.planned, run.plan, *project, run.choice);
        }
        const QString copied =
            SelectsRun::copiedText(result.photos, run.updated, project && project->backupPath.has_value());
        // The banner counts as good when no photo was missed and the batches could be stored;
        // otherwise withMissed() gets the same details for its text.
        const bool allHanded = sent.missed.isEmpty() && !sent.storeFailure;
        host.showBanner(SelectsBatches::withMissed(copied, sent), allHanded, false);
    }
    host.refreshBackupStatus();
}

} // namespace

SelectsCommand::SelectsCommand(SelectsHost &host)
    : m_host(host)
{
}

void SelectsCommand::copyToSelects()
{
    const std::shared_ptr<Library> library = m_host.library();
    if (!library || library->photos().isEmpty()) {
        Beep::sound();
        return;
    }
    // Pending writes finish before the model takes its own copy of the photos. Later changes in
    // the library don't reach that copy, which is why tagLivePhotos() compares the two.
    library->waitForWrites();
    const QList<int> chosen = m_host.actionPhotos();
    auto model = std::make_shared<SelectsModel>(library->photos(), QSet<int>(chosen.cbegin(), chosen.cend()),
                                                Project::containing(library->folders().first()),
                                                m_host.sentToLiveRequests());
    const QPointer<QMainWindow> window(m_host.window());
    model->askForCatalog = [window](const std::optional<QString> &current) { return askForCatalog(window, current); };

    SelectsModel::SimilarCheck check;
    // Finished stacks let the model answer at once. Without them check.stacks stays empty and the
    // model compares fingerprints itself, using the dates and cache folder filled in below.
    if (library->stacksReady())
        check.stacks = library->stacks();
    check.cacheFolder = LibraryStacks::cacheFolder(library->folders(), library->key());
    // One entry per photo, empty where no capture time is known, so dates can be looked up by
    // photo index.
    for (int index = 0; index < library->photos().size(); ++index) {
        const std::optional<PhotoInfo> info = library->infos().value(index);
        check.dates.append(info ? info->preciseCapture() : std::nullopt);
    }
    model->checkSimilar(std::move(check));

    SelectsHost *host = &m_host;
    // The callbacks may run after this command is gone, so they capture the host and build a fresh
    // command or review instead of using this. The shared model lives on in them.
    Sheet::present(window, QStringLiteral("Copy to Selects"), selectsSheetSize, true, [window, host, model](Sheet::Close close) {
        return new SelectsView(
            model, std::move(close),
            [window, host, model] {
                if (window)
                    SelectsCommand(*host).runSelects(model);
            },
            [window, host](const QList<int> &photos, const QString &label) {
                if (window)
                    SelectsReview(*host).showOnly(photos, label);
            },
            [window, host, model](const QList<int> &photos, const QString &label) {
                if (window)
                    SelectsReview(*host).review(*model, photos, label);
            });
    });
}

void SelectsCommand::tagLivePhotos(const SelectsModel &model)
{
    const std::shared_ptr<Library> &library = m_host.library();
    if (!model.includeLive() || !library)
        return;
    QList<int> untagged;
    // The indices come from the model's copy of the photos, so each is checked against both lists
    // before the paths are compared. If index 7 now holds another file in the library, it is
    // skipped rather than tagged by mistake. Photos tagged already are left out, which spares them
    // a write.
    for (int index : model.liveNotPicked()) {
        // The sheet may have changed under the window: only the same photo is tagged.
        if (index >= 0 && index < library->photos().size() && index < model.photos.size()
            && library->photos().at(index).url() == model.photos.at(index).url()
            && !library->photos().at(index).isTagged())
            untagged.append(index);
    }
    if (untagged.isEmpty())
        return;
    library->update(untagged, Library::PhotoChange([](Photo &photo) { photo.setTagged(true); }));
    // Their sidecars are written before the copy reads them.
    library->waitForWrites();
}

void SelectsCommand::runSelects(const std::shared_ptr<SelectsModel> &model)
{
    tagLivePhotos(*model);
    // If the background plan isn't ready, overview() works it out here on the main thread. The
    // reference points into the model, so Run takes copies of what the worker needs.
    const SelectsOverview &overview = model->overview();
    const Run run{overview.plan,         overview.planned,    overview.updated(),
                  model->project,        model->toLightroom(), {model->catalog(), model->preset()},
                  TaskRow::runKey(QStringLiteral("selects"))};
    // Returning here keeps an empty run from showing a task row, and makes sure entries is at
    // least 1 when progress divides by it.
    if (run.plan.isEmpty())
        return;
    const int entries = int(run.plan.size());
    m_host.showTask(copyingRow(run.taskKey, entries, 0));

    const QPointer<QMainWindow> window(m_host.window());
    SelectsHost *host = &m_host;
    QThreadPool::globalInstance()->start([window, host, run, entries] {
        // Called on the worker, so it touches nothing but values and posts the row update to the
        // main thread. The cast to double keeps the fraction: 3 of 12 gives 0.25, where
        // whole-number division would give 0 until the end.
        const auto progress = [window, host, key = run.taskKey, entries](int done) {
            MainThread::post([window, host, key, entries, done] {
                if (window)
                    host->showTask(copyingRow(key, entries, double(done) / entries));
            });
        };
        const Selects::CopyResult result = SelectsRun::copy(run.plan, run.project, progress);
        // Posted after every progress update, so it runs after them.
        MainThread::post([window, host, run, result] {
            if (window)
                finish(*host, run, result);
        });
    });
}
