/*
 * Hands the cards to ingest windows group by group and drives each window to the start of its
 * copy. A shared HandIn travels through the callbacks: wait for the plan, set the notes, wait for
 * the blockers to go, take the optional folder and clock steps, then start. The waits are timers
 * and callbacks, so the main thread stays free for the culling measured meanwhile. Once the groups
 * are used up, cards that were pulled are handed in again, and finish() follows when none is left
 * or still out.
 */
#include "Korvelo/EventStressTest/EventStressRun.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// 300 checks 100 ms apart give a plan about 30 s.
constexpr int planChecks = 300;
constexpr auto planEvery = 100ms;
// 120 checks a second apart give blockers about two minutes, plus the time the replans take.
constexpr int blockedChecks = 120;
constexpr auto blockedEvery = 1s;
constexpr auto clockEvery = 200ms;

// "["a", "b"]", quotes and backslashes escaped.
QString listLiteral(const QStringList &items)
{
    QStringList quoted;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before a quote would be doubled too. The item is taken by value because replace() edits it
    // in place.
    for (QString item : items)
        quoted.append(u'"' + item.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace

// The steps ask for the model anew after each wait instead of keeping the pointer, and a null
// answer ends the hand-in's chain quietly.
IngestModel *EventStressRun::modelOf(const HandInPtr &handIn)
{
    return handIn->window ? &handIn->window->model() : nullptr;
}

void EventStressRun::handIn()
{
    if (m_handedIn < m_folders.cards.size()) {
        // mid() stops at the end of the list: five cards at two per hand-in go as 2, 2 and 1. The
        // number passed on is the count of cards handed in so far, here 2, 4 and 5, and a card
        // handed in again carries the last of these.
        const QStringList group = m_folders.cards.mid(m_handedIn, m_switches.cardsPerHandIn);
        m_handedIn += int(group.size());
        startHandIn(group, m_handedIn);
        return;
    }
    if (m_pulledCards.isEmpty()) {
        // With a card still out the run must not end, so just the flag is set here.
        if (m_pullsUnderway > 0)
            m_waitingForPutBack = true;
        else
            finish();
        return;
    }
    const QString card = m_pulledCards.takeFirst();
    stamped(QStringLiteral(" handing in %1 again (put back after being pulled)").arg(QFileInfo(card).fileName()));
    startHandIn({card}, m_handedIn);
}

void EventStressRun::startHandIn(const QStringList &cards, int number)
{
    if (!m_windows.empty() && m_windows.back())
        m_windows.back()->close();
    // Comes before the window is made, so that a changed destination is already stored when the
    // window's model is built.
    switchCopyTo(number);
    auto window = std::make_unique<IngestWindow>(cards);
    window->model().runner().setOnOpenInKorvelo([](const QStringList &, bool) {});
    // Behind the photographer's windows, never taking the keyboard: the culling goes on.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    window->lower();
    auto handIn = std::make_shared<HandIn>();
    // Taken before the move below, which leaves the unique_ptr empty.
    handIn->window = window.get();
    m_windows.push_back(std::move(window));
    QStringList names;
    for (const QString &card : cards)
        names.append(QFileInfo(card).fileName());
    handIn->label = names.join(u'+');
    handIn->number = number;
    handIn->cards = cards;
    handIn->start = StressState::Clock::now();
    whenPlanned(handIn);
}

// Works on the stored project, not on m_project, and leaves it alone if it already has a copy-to
// folder. That also keeps a card handed in again under the same number from switching a second
// time.
void EventStressRun::switchCopyTo(int number) const
{
    if (!m_switches.switchAt || m_switches.switchAt->handIn != number)
        return;
    std::optional<Project> project = Project::load(m_project.folder);
    if (!project || project->copyTo)
        return;
    QString location;
    try {
        location = project->makeLocation(m_switches.switchAt->folder);
    } catch (const std::exception &) {
        return;
    }
    project->copyTo = location;
    project->locations = QStringList{location};
    // Chosen as the ingest window's "Copy Here" chooses it.
    if (const std::optional<QString> refusal = project->chooseDestination(location))
        m_test.finding(QStringLiteral("copy-to folder not chosen: ") + *refusal);
    ProjectStore::update(*project);
    stamped(QStringLiteral(" Copy to changed to %1 from hand-in %2").arg(location).arg(number));
}

// Polls until the sources are read and the plan holds new files. After the last check it either
// moves on to the next hand-in, when a plan exists with nothing new in it, or reports a timeout
// and goes on with the notes all the same.
void EventStressRun::whenPlanned(const HandInPtr &handIn)
{
    IngestModel *model = modelOf(handIn);
    if (!model)
        return;
    const auto &sources = model->sources();
    const bool read = std::all_of(sources.cbegin(), sources.cend(), [](const IngestSource &source) { return source.files.has_value(); });
    if (!(read && model->newFiles() > 0)) {
        if (handIn->planChecks < planChecks) {
            QTimer::singleShot(planEvery, this, [this, handIn] {
                ++handIn->planChecks;
                whenPlanned(handIn);
            });
            return;
        }
        // Decided only when the checks are used up, since zero new files may also mean that the
        // plan is not there yet.
        if (read && !model->plans().isEmpty() && model->newFiles() == 0) {
            // A card handed in again whose files all arrived before it was pulled.
            stamped(u' ' + handIn->label + QStringLiteral(": nothing new to copy"));
            // The gap is in seconds, so 5.0 becomes 5000 ms.
            QTimer::singleShot(std::chrono::milliseconds(std::llround(m_switches.gap * 1000)), this, [this] { this->handIn(); });
            return;
        }
        m_test.finding(runTime() + QStringLiteral(" TIMED OUT waiting for the plan of ") + handIn->label);
    }
    IngestModel::TextMap notes = model->batchNotes();
    // Day 1 gets a note even if the project counts no days. With three days, "Day 1" to "Day 3"
    // all get the same text.
    for (qint64 day = 1; day <= std::max<qint64>(1, m_project.days); ++day)
        notes.insert(QStringLiteral("Day %1").arg(day), QStringLiteral("Hand-in %1").arg(m_handedIn));
    model->setBatchNotes(notes);
    handIn->blockedChecks = 0;
    // The blockers are read from the plan with the notes, never the one before it.
    m_test.afterReplan(*model, handIn->label, [this, handIn] { whenUnblocked(handIn); });
}

void EventStressRun::whenUnblocked(const HandInPtr &handIn)
{
    IngestModel *model = modelOf(handIn);
    if (!model)
        return;
    if (model->blockers().isEmpty()) {
        startNow(handIn);
        return;
    }
    // The counter rises once per blocked check, so the blockers are printed at the first check and
    // at every tenth after it.
    if (handIn->blockedChecks % 10 == 0)
        stamped(u' ' + handIn->label + QStringLiteral(": BLOCKED ") + listLiteral(model->blockers()));
    // The 120th blocked check starts the copy anyway, so a blocker that stays cannot hold up the
    // run for ever.
    if (++handIn->blockedChecks >= blockedChecks) {
        startNow(handIn);
        return;
    }
    QTimer::singleShot(blockedEvery, this, [this, handIn] {
        if (IngestModel *model = modelOf(handIn))
            m_test.afterReplan(*model, handIn->label, [this, handIn] { whenUnblocked(handIn); });
    });
}

// May be entered up to three times for one hand-in. The folder step and the clock step each return
// here from a callback, having changed the setting they test, so the next pass gets beyond them.
// Only the last pass prints the figures and requests the start, which therefore rest on the final
// plan.
void EventStressRun::startNow(const HandInPtr &handIn)
{
    IngestModel *model = modelOf(handIn);
    if (!model)
        return;
    if (addToFirstDay(handIn))
        return;
    if (m_switches.clockSync && !model->options().clockSync()) {
        model->options().setClockSync(true);
        clockDone(handIn);
        return;
    }
    const QString head = runTime() + u' ' + handIn->label;
    if (!model->warnings().isEmpty())
        Autotest::print(head + QStringLiteral(": warnings: ") + model->warnings().join(QStringLiteral(" | ")));
    Autotest::print(head + QStringLiteral(": %1 new photos, starting (backup queue: %2 waiting)")
                               .arg(model->newFiles())
                               .arg(BackupQueue::shared()->waiting().files));
    model->requestStart();
    handIn->pulled = false;
    whenCopied(handIn);
}

// True means that a replan is under way and its callback will call startNow(), so the caller must
// return. False means nothing was changed: the switch is off, the number is below 2, Day 1 already
// has a target, or its folder shows no entries.
bool EventStressRun::addToFirstDay(const HandInPtr &handIn)
{
    IngestModel *model = modelOf(handIn);
    const QString day = QStringLiteral("Day 1");
    if (!m_switches.addToFirst || handIn->number < 2 || !model->batchTarget().value(day).isEmpty())
        return false;
    QStringList entries = QDir(QDir(m_project.folder).filePath(day)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    entries.removeIf([](const QString &name) { return name.startsWith(u'.'); });
    if (entries.isEmpty())
        return false;
    // Sorted again by plain character codes, so the entry picked does not depend on the order QDir
    // uses; "B" comes before "a" here.
    std::sort(entries.begin(), entries.end());
    IngestModel::TextMap targets = model->batchTarget();
    targets.insert(day, entries.first());
    model->setBatchTarget(targets);
    stamped(u' ' + handIn->label + QStringLiteral(": adding to Day 1/") + entries.first());
    m_test.afterReplan(*model, handIn->label, [this, handIn] {
        IngestModel *model = modelOf(handIn);
        if (!model)
            return;
        QStringList names;
        for (const SourcePlan &plan : model->plans())
            for (const PlannedCopy &copy : plan.copies)
                names.append(copy.name);
        stamped(u' ' + handIn->label + QStringLiteral(": now planned: ") + names.join(QStringLiteral(", ")));
        startNow(handIn);
    });
    return true;
}

void EventStressRun::clockDone(const HandInPtr &handIn)
{
    m_test.waitFor(
        QStringLiteral("the clock search of ") + handIn->label, {0ms, clockEvery},
        [handIn] {
            // An ended search alone is not enough, as there is also none before it begins; offsets
            // must have arrived too. A window that is gone counts as done, which ends the wait,
            // and the next callback then returns.
            const IngestModel *model = modelOf(handIn);
            return !model || (!model->clocks().search() && !model->clocks().offsets().isEmpty());
        },
        [this, handIn] {
            const IngestModel *model = modelOf(handIn);
            if (!model)
                return;
            QStringList clocks;
            const CameraClocks::Offsets &offsets = model->clocks().offsets();
            // A camera whose offset is empty is still listed, as "no clock shot".
            for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
                clocks.append(model->clocks().cameraName(it.key()) + u' '
                              + (it.value() ? ClockSync::describe(*it.value()) : QStringLiteral("no clock shot")));
            stamped(u' ' + handIn->label + QStringLiteral(": clocks: ") + clocks.join(QStringLiteral(", ")));
            startNow(handIn);
        });
}
