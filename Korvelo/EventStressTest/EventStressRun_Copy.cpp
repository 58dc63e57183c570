/*
 * Follows one hand-in from its running copy to its report, and on the way may take a card out and
 * put it back. whenCopied() polls the copy, and that same poll decides whether the moment for the
 * pull has come. The pull runs on a pool thread and returns to the main thread in cardBack(),
 * which notes the card for a later hand-in. m_pullsUnderway ties the two ends together, so a
 * hand-in held back for missing cards goes ahead only when none is still out.
 */
#include "Korvelo/EventStressTest/EventStressRun.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Drives/DiskImages.h"

#include <QThreadPool>
#include <QTimer>

#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto copyEvery = 200ms;
constexpr auto cardOutFor = 3s;
// How many failure texts the summary quotes; the count beside them covers all.
constexpr int failureSample = 3;

QString stateName(SourceProgress::State state)
{
    // Without a default case a compiler can warn about a new state. A value outside the enum gives
    // an empty name.
    switch (state) {
    case SourceProgress::State::waiting:
        return QStringLiteral("waiting");
    case SourceProgress::State::copying:
        return QStringLiteral("copying");
    case SourceProgress::State::backingUp:
        return QStringLiteral("backingUp");
    case SourceProgress::State::done:
        return QStringLiteral("done");
    case SourceProgress::State::failed:
        return QStringLiteral("failed");
    }
    return {};
}

} // namespace

void EventStressRun::whenCopied(const HandInPtr &handIn)
{
    // A copy that never ends meets the driver's limit, which ends the run as a finding.
    m_test.waitFor(
        QStringLiteral("the copy of ") + handIn->label, {0ms, copyEvery},
        [this, handIn] {
            // A hand-in whose model is gone counts as ended. It gets no report, but the next
            // hand-in is still scheduled, so the event does not stall on it.
            const IngestModel *model = modelOf(handIn);
            if (model && shouldPull(*handIn, *model))
                pullCard(handIn);
            return !model || model->isFinished();
        },
        [this, handIn] {
            if (const IngestModel *model = modelOf(handIn))
                reportCopy(*handIn, *model);
            // The gap is in seconds and starts once the copy has ended, whether or not it had
            // failures. The captured handIn hides the method of that name, hence this->.
            QTimer::singleShot(std::chrono::milliseconds(std::llround(m_switches.gap * 1000)), this, [this] { this->handIn(); });
        });
}

bool EventStressRun::shouldPull(const HandIn &handIn, const IngestModel &model) const
{
    const auto &pull = m_switches.pullCard;
    // Hand-ins are numbered from 1 and images from 0: hand-in 2 needs the image at index 1, so
    // with a single image it is not pulled.
    if (!pull || pull->handIn != handIn.number || handIn.pulled || handIn.number - 1 >= m_switches.cardImages.size())
        return false;
    // Summed over all sources of the hand-in: 12 and 8 files copied reach a threshold of 20. A
    // source without progress yet counts as 0.
    int copied = 0;
    for (const IngestSource &source : model.sources())
        copied += source.progress ? source.progress->copied : 0;
    return copied >= pull->afterCopied;
}

void EventStressRun::pullCard(const HandInPtr &handIn)
{
    // Marked before anything can fail, so the polls that follow do not try the pull again.
    handIn->pulled = true;
    // Lacking the means to pull is only logged, whereas a pull that was tried and failed becomes a
    // finding in cardBack().
    if (const auto reason = DiskImages::unavailable()) {
        stamped(u' ' + handIn->label + QStringLiteral(" not pulled: ") + *reason);
        return;
    }
    stamped(QStringLiteral(" PULLING %1 out after %2 copied").arg(handIn->label).arg(m_switches.pullCard->afterCopied));
    const QString card = handIn->cards.first();
    const QString image = m_switches.cardImages.at(handIn->number - 1);
    handIn->takenOut = true;
    // Raised on the main thread before the job starts, so there is no moment when a card is out
    // but not counted.
    ++m_pullsUnderway;
    const QPointer<EventStressRun> self(this);
    QThreadPool::globalInstance()->start([self, handIn, card, image] {
        // A returned value is the reason for a failure. In that case nothing is attached and the
        // outcome stays empty, which is why cardBack() looks at the detach failure first.
        const auto detached = DiskImages::detach(card, image);
        DiskImages::Outcome attached;
        if (!detached) {
            // Sleeps on the pool thread, so the main loop and the copy's polling carry on while
            // the card is out.
            std::this_thread::sleep_for(cardOutFor);
            attached = DiskImages::attach(image, card, true);
        }
        QMetaObject::invokeMethod(self, [self, handIn, detached, attached] {
            if (self)
                self->cardBack(*handIn, detached, attached);
        });
    });
}

void EventStressRun::cardBack(const HandIn &pulled, const std::optional<QString> &detachFailure,
                              const DiskImages::Outcome &attached)
{
    // Lowered on every outcome, failures included, or a waiting hand-in would never be released.
    --m_pullsUnderway;
    // Only a card that really went out and came back is handed in again.
    if (detachFailure) {
        m_test.finding(runTime() + u' ' + pulled.label + QStringLiteral(" not pulled: ") + *detachFailure);
    } else if (!attached.mountPoint) {
        m_test.finding(runTime() + u' ' + pulled.label + QStringLiteral(" not put back: ") + attached.failure);
    } else {
        stamped(QStringLiteral(" put %1 back: %2").arg(pulled.label, *attached.mountPoint));
        // UDisks2 mounts a card where it mounts drives, not necessarily where it was.
        m_pulledCards.append(*attached.mountPoint);
    }
    // With two cards out, the first return lowers the count to 1 and nothing happens; the second
    // reaches 0 and hands in. The exchange clears the flag in the same step, so one wait leads to
    // one hand-in.
    if (m_pullsUnderway == 0 && std::exchange(m_waitingForPutBack, false))
        handIn();
}

void EventStressRun::reportCopy(const HandIn &handIn, const IngestModel &model)
{
    QStringList failures;
    QStringList states;
    for (const IngestSource &source : model.sources()) {
        const SourceProgress progress = source.progress.value_or(SourceProgress{});
        failures += progress.failures;
        // Reads for example "failed 12/40 taken out", or "done 40/40" for an undisturbed source.
        states.append(QStringLiteral("%1 %2/%3%4")
                          .arg(stateName(progress.state))
                          .arg(progress.copied)
                          .arg(progress.filesTotal)
                          .arg(progress.removed ? QStringLiteral(" taken out") : QString()));
    }
    QString statesLine = runTime() + u' ' + handIn.label + QStringLiteral(" states: ") + states.join(QStringLiteral(", "));
    if (model.backupStatus())
        statesLine += QStringLiteral(" · ") + *model.backupStatus();
    Autotest::print(statesLine);
    const QString sample = failures.isEmpty() ? QString() : u' ' + failures.mid(0, failureSample).join(QStringLiteral(" | "));
    const QString summary = QString::asprintf("%s %s: copied in %.1f s, %d failures%s; backup queue %d waiting",
                                              qPrintable(runTime()), qPrintable(handIn.label),
                                              std::chrono::duration<double>(StressState::Clock::now() - handIn.start).count(),
                                              int(failures.size()), qPrintable(sample), BackupQueue::shared()->waiting().files);
    // A copy that failed while its card was pulled on purpose is what the pull rehearses;
    // any other failure lost a photo.
    if (failures.isEmpty() || handIn.takenOut)
        Autotest::print(summary);
    else
        m_test.finding(summary);
    // Opens the project's folder in the main window after each copy, the window whose library
    // cull() draws its photos from.
    m_test.main.sheetTabs().open({m_project.folder}, false, false, true, false);
}
