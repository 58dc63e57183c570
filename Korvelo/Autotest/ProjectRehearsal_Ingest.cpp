/*
 * Drives the first ingest through the model: it prints the planned names, gives the batches a
 * note, requests the start and waits until the cards are done, then goes on to afterIngest. Two
 * environment options change the path, a clock search ahead of the start and a stop after a number
 * of files. The polled checkDone is more than a test: it also cancels the run, and it notes this
 * in m_stopped, which changes what counts as finished.
 */
#include "Korvelo/Autotest/ProjectRehearsal.h"

#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QString clockSyncKey = QStringLiteral("ingestClockSync");

QString stateName(const std::optional<SourceProgress> &progress)
{
    // A card without progress has not been started, so it reads the same as one that waits.
    if (!progress)
        return QStringLiteral("waiting");
    // Without a default, a compiler can warn when a state is added and not named here. The return
    // below covers a value outside the enum.
    switch (progress->state) {
    case SourceProgress::State::waiting: return QStringLiteral("waiting");
    case SourceProgress::State::copying: return QStringLiteral("copying");
    case SourceProgress::State::backingUp: return QStringLiteral("backingUp");
    case SourceProgress::State::done: return QStringLiteral("done");
    case SourceProgress::State::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("waiting");
}

} // namespace

void ProjectRehearsal::snapshotWindow(const QString &name)
{
    m_test.savePicture(m_window->grab().toImage(), QDir(m_out).filePath(name), QString());
}

void ProjectRehearsal::firstCheck()
{
    // A run that has already ended must not start an ingest.
    if (m_test.isFinished())
        return;
    snapshotWindow(QStringLiteral("wizard-before.png"));
    QStringList cards;
    for (const IngestSource &source : m_model->sources()) {
        // Plans are matched to cards by root, not by position, so a card without a plan can't take
        // the name of its neighbour.
        const auto plan = std::find_if(m_model->plans().cbegin(), m_model->plans().cend(),
                                       [&](const SourcePlan &p) { return p.root == source.url; });
        // The end test comes first because the end iterator must not be read. A card with no plan
        // or an empty one prints "?".
        const bool planned = plan != m_model->plans().cend() && !plan->copies.isEmpty();
        cards.append(source.name() + QStringLiteral(": ") + (planned ? plan->copies.first().name : QStringLiteral("?")));
    }
    Autotest::print(QStringLiteral("cards → ") + cards.join(QStringLiteral(", ")));

    IngestModel::TextMap notes = m_model->batchNotes();
    if (m_environment.plan) {
        // With a plan the batch keys come from the model, so each batch gets the note; otherwise
        // only testBatch does.
        for (const BatchSummary::Batch &batch : m_model->batches())
            notes.insert(batch.key, QStringLiteral("Keynote"));
    } else {
        notes.insert(testBatch, QStringLiteral("Keynote"));
    }
    // Batches, blockers and warnings are printed in the continuation, so they belong to the plan
    // that includes the notes.
    replanThen([this, notes] { m_model->setBatchNotes(notes); }, [this] {
        printBatches();
        Autotest::print(QStringLiteral("blockers: ") + Autotest::printedList(m_model->blockers())
                        + QStringLiteral("  new files: %1").arg(m_model->newFiles()));
        Autotest::print(QStringLiteral("warnings: ") + Autotest::printedList(m_model->warnings()));
        // The clock search and the wait for the ingest run side by side.
        if (qEnvironmentVariableIsSet("CLOCK_SYNC"))
            searchClocks();
        else
            m_model->requestStart();
        // Begins at once, even when the clock search has yet to request the start, so the time the
        // search takes counts against this wait too.
        m_test.waitFor(QStringLiteral("the ingest to finish"), {0ms, 1s}, [this] { return checkDone(); },
                       [this] { afterIngest(); });
    });
}

void ProjectRehearsal::searchClocks()
{
    const Autotest::Clock::time_point started = Autotest::Clock::now();
    // Read before the option is switched on. An invalid value means the key was not stored, and
    // then it is removed afterwards instead of being written.
    const QVariant saved = Defaults::standard().value(clockSyncKey);
    m_model->options().setClockSync(true);
    const CameraClocks &clocks = m_model->clocks();
    // Needs both that no search is running and that there are offsets; the second test keeps the
    // wait from ending before a search has begun.
    m_test.waitFor(
        QStringLiteral("the clock search"), {100ms, 100ms},
        [&clocks] { return !clocks.search() && !clocks.offsets().isEmpty(); },
        [this, started, saved] {
            const CameraClocks &clocks = m_model->clocks();
            QStringList cameras;
            // A camera can have an entry without an offset, which is printed as "none".
            for (const auto &[key, offset] : clocks.offsets().asKeyValueRange())
                cameras.append(clocks.cameraName(key) + u' ' + (offset ? ClockSync::describe(*offset) : QStringLiteral("none")));
            Autotest::print(QString::asprintf("clock search %.1f s: ",
                                              std::chrono::duration<double>(Autotest::Clock::now() - started).count())
                            + cameras.join(QStringLiteral(", ")));
            // The user's choice comes back at once; the offsets found stay for this ingest.
            if (saved.isValid())
                Defaults::standard().setValue(clockSyncKey, saved);
            else
                Defaults::standard().remove(clockSyncKey);
            // A second line of batches, to be held against the one printed before the search.
            printBatches();
            // Requested only now, so the ingest starts with the offsets in place.
            m_model->requestStart();
        });
}

void ProjectRehearsal::printBatches() const
{
    QStringList batches;
    for (const BatchSummary::Batch &batch : m_model->batches())
        batches.append(batch.owner + u' ' + batch.day + QStringLiteral(" → ") + batch.into);
    Autotest::print(QStringLiteral("batches: ") + batches.join(QStringLiteral("; ")));
}

bool ProjectRehearsal::checkDone()
{
    // m_stopped makes sure Stop is pressed once, though this function is polled.
    if (m_environment.stopAfter && !m_stopped) {
        // Files are added up over all cards. With a limit of 5, cards at 3 and 1 give 4 and the
        // run goes on; at 3 and 2 it is cancelled. Between two polls the count can pass the limit.
        int copied = 0;
        for (const IngestSource &source : m_model->sources())
            copied += source.progress ? source.progress->copied : 0;
        if (copied >= *m_environment.stopAfter) {
            m_stopped = true;
            Autotest::print(QStringLiteral("pressing Stop after %1 files").arg(*m_environment.stopAfter));
            if (const std::shared_ptr<IngestRun> &run = m_model->runner().run())
                run->cancel();
        }
    }
    // A card without progress has nothing to wait for. A failed card counts as finished only after
    // a stop, since cancelling can leave it so; otherwise it holds the wait open. A card that is
    // still backing up is not finished either.
    const bool cardsFinished = std::all_of(m_model->sources().cbegin(), m_model->sources().cend(), [this](const IngestSource &s) {
        return !s.progress || s.progress->state == SourceProgress::State::done
               || (m_stopped && s.progress->state == SourceProgress::State::failed);
    });
    // After a stop the files copied before it must still reach the backup.
    const bool ready = cardsFinished && (!m_stopped || BackupQueue::shared()->waiting().files == 0);
    // Printed again at each poll while the copying is over but the backup is not, so the log shows
    // what the wait hangs on.
    if (m_model->isFinished() && !ready)
        Autotest::print(QStringLiteral("copied; card states: ") + cardStates().join(QStringLiteral(", ")) + QStringLiteral(" · ")
                        + m_model->backupStatus().value_or(QStringLiteral("-")));
    // isFinished is needed as well: before the start, cards without progress would already pass as
    // done.
    return m_model->isFinished() && ready;
}

QStringList ProjectRehearsal::cardStates() const
{
    QStringList states;
    for (const IngestSource &source : m_model->sources())
        states.append(stateName(source.progress));
    return states;
}
