/*
 * Culls the first batch of Day 1, copies it to Selects, and follows those copies and then one
 * rating change onto the backup. Control runs from openDayOne through copyToSelects and
 * changeRating to changeOutside, each step handing its successor to a waitFor. They share the
 * sheet's Library, whose sidecar writes have to finish before files are copied or compared. With
 * no sheet open, copyToSelects records a finding and ends the run.
 */
#include "Korvelo/Autotest/SelectsRehearsal.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Selects/SelectsModel.h"
#include "Korvelo/Selects/SelectsView.h"
#include "KorveloCore/Projects/ProjectWatch.h"
#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/SelectsOverview.h"
#include "KorveloCore/Selects/SelectsRun.h"
#include "KorveloCore/Support/FolderPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// The first of `names` that `keep` accepts; empty for none.
QString firstName(const QStringList &names, const std::function<bool(const QString &)> &keep)
{
    for (const QString &name : names)
        if (keep(name))
            return name;
    return QString();
}

} // namespace

// Takes the folder from SNAPSHOT_DIR without a check of its own, so the caller tests first that it
// is set.
void SelectsRehearsal::snapshotWidget(QWidget &widget, QSize size, const QString &name)
{
    const QString folder = qEnvironmentVariable("SNAPSHOT_DIR");
    m_test.saveWidget(widget, size, QDir(folder).filePath(name));
}

void SelectsRehearsal::openDayOne()
{
    // Day 1's first entry by name, and in it the first batch ("01 …"): the batch a
    // photographer culls first. Missing folders leave their name empty.
    const QDir day(QDir(m_project.raws()).filePath(QStringLiteral("Day 1")));
    const QString entry = day.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name).value(0);
    const QDir entryFolder(day.filePath(entry));
    const QString batch = firstName(entryFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                                    [](const QString &name) { return name.startsWith(QStringLiteral("01")); });
    // An empty name adds nothing to its path, so without a matching batch the sheet opens on the
    // folder above.
    m_opened = QDir::cleanPath(entryFolder.filePath(batch));
    m_test.main.sheetTabs().open({m_opened}, false, false, true, false);
    waitFor(
        QStringLiteral("the sheet's metadata"),
        [this] { return m_test.main.library() && m_test.main.library()->isMetadataReady(); }, [this] { copyToSelects(); });
}

void SelectsRehearsal::copyToSelects()
{
    const std::shared_ptr<Library> library = m_test.main.library();
    if (!library) {
        m_test.finding(QStringLiteral("no sheet open: nothing to copy to Selects"));
        end();
        return;
    }
    // Every fourth photo from position 0 counts as culled: of ten, positions 0, 4 and 8, so three
    // are tagged. Position 1 stays out and is left for changeRating.
    QList<int> culled;
    for (int position = 0; position < library->photos().size(); position += 4)
        culled.append(position);
    library->update(culled, [](Photo &photo) {
        photo.setTagged(true);
        photo.setRating(3);
    });
    // The sidecars carry the tags and stars before anything is copied.
    library->waitForWrites();

    const auto model = std::make_shared<SelectsModel>(library->photos(), QSet<int>(), m_project, QSet<QString>());
    // The view is built only for its picture; its callbacks do nothing, and the copy below works
    // from the model directly.
    if (qEnvironmentVariableIsSet("SNAPSHOT_DIR")) {
        SelectsView view(model, [] {}, [] {}, {}, {});
        snapshotWidget(view, QSize(560, 380), QStringLiteral("selects-window.png"));
    }
    const SelectsOverview &overview = model->overview();
    QStringList destinations;
    for (const SelectsOverview::Destination &destination : overview.destinations)
        destinations.append(destination.folder + QStringLiteral(" (%1 new)").arg(destination.fresh));
    Autotest::print(QStringLiteral("Copy to Selects: %1 tagged of %2 → ").arg(model->picked().size()).arg(library->photos().size())
                    + destinations.join(QStringLiteral(", ")));

    // Watching starts before the copy, so the files the copy writes fall within the watch.
    ProjectWatch::shared().watch(m_project);
    const Selects::CopyResult copied = SelectsRun::copy(overview.plan, m_project);
    const QString line = QStringLiteral("  copied %1, failures ").arg(copied.photos) + Autotest::printedList(copied.failures);
    if (copied.failures.isEmpty())
        Autotest::print(line);
    else
        m_test.finding(line);
    // The first planned file's target path gives the Selects folder to look up; an empty plan has
    // none.
    if (!overview.plan.isEmpty() && !overview.plan.first().files.isEmpty()) {
        const QString selects = QFileInfo(overview.plan.first().files.first().second).path();
        const std::optional<QStringList> collection = LightroomLink::batchCollection(selects, m_project);
        Autotest::print(QStringLiteral("  Lightroom collection: ")
                        + (collection ? collection->join(QStringLiteral(" › ")) : QStringLiteral("none")));
    }
    status(QStringLiteral("just after Copy to Selects"));
    waitFor(QStringLiteral("the Selects backup"), [this] { return backupIdle(); }, [this] {
        status(QStringLiteral("once Selects were backed up"));
        changeRating();
    });
}

void SelectsRehearsal::changeRating()
{
    const std::shared_ptr<Library> library = m_test.main.library();
    // Rating photo 1 takes a sheet of at least two. With fewer, nothing is rated, the sidecar path
    // below stays empty and the wait asks only for an idle backup.
    if (library && library->photos().size() > 1) {
        library->update({1}, [](Photo &photo) { photo.setRating(5); });
        library->waitForWrites();
    }
    // Runs beside the wait below, to show the status while the change may still be on its way. The
    // run can end within those 100 ms, hence the check.
    QTimer::singleShot(100ms, this, [this] {
        if (!m_test.isFinished())
            status(QStringLiteral("a moment after a rating change"));
    });
    // Idle alone could be the moment before the watcher queues the rewritten sidecar.
    const QString sidecar = library && library->photos().size() > 1 ? library->photos()[1].sidecar() : QString();
    // Needs m_project.backupPath to be set, whether or not a sidecar was chosen.
    const std::optional<QString> copy = FolderPaths::rebased(sidecar, m_project.folder, *m_project.backupPath);
    const auto synced = [this, sidecar, copy] { return backupIdle() && (sidecar.isEmpty() || (copy && sameContents(sidecar, *copy))); };
    waitFor(QStringLiteral("the rating change's backup"), synced, [this] {
        status(QStringLiteral("after it synced"));
        changeOutside();
    });
}
