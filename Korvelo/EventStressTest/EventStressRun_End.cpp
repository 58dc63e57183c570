/*
 * Ends a stress run in stages that follow one another through timers. finish() starts the stall
 * clock, and waitBackup() polls the backup queue until nothing waits or the count has stood still
 * too long. windDown() then lets the run go on for some seconds, summarise() prints the measured
 * figures, and auditAndEnd() compares cards, project and backup on a pool thread. The test is
 * finished from the audit's callback, after the audit's lines are printed.
 */
#include "Korvelo/EventStressTest/EventStressRun.h"

#include "Korvelo/Autotest/Autotest.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "Platform/Process/MemoryFootprint.h"
#include "Platform/Files/Trash.h"

#include <QDir>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr auto backupEvery = 1s;
constexpr auto cullingOnFor = 3s;
constexpr auto summaryAfter = 8s;

QString backupStatus()
{
    return BackupQueue::shared()->statusText().value_or(QStringLiteral("-"));
}

std::chrono::duration<double> seconds(double count)
{
    return std::chrono::duration<double>(count);
}

// "2 minutes" for the standard 120 s; a shortened wait in seconds.
QString stallText(double seconds)
{
    const double minutes = seconds / 60;
    // Only whole minutes are worded as such: 60 gives "1 minute", while 90 gives 1.5 and stays "90
    // s".
    if (minutes >= 1 && minutes == std::floor(minutes))
        return QStringLiteral("%1 minute%2").arg(minutes).arg(minutes == 1 ? QString() : QStringLiteral("s"));
    return QStringLiteral("%1 s").arg(seconds);
}

} // namespace

void EventStressRun::finish()
{
    // No count of waiting files equals -1, so the first poll registers as a change and sets the
    // stall clock.
    m_lastWaiting = -1;
    m_lastChange = StressState::Clock::now();
    m_fillerUsed = false;
    waitBackup();
}

// A stall is the time since the count last changed, in either direction, not the time since
// finish(). With fillerAfter 20 and giveUpAfter 120, a count stuck at 40 brings out the filler
// after 20 s and the finding after 120 s; one file copied in between starts both waits again.
void EventStressRun::waitBackup()
{
    const int waiting = BackupQueue::shared()->waiting().files;
    if (waiting != m_lastWaiting) {
        m_lastWaiting = waiting;
        m_lastChange = StressState::Clock::now();
    }
    const auto stalled = StressState::Clock::now() - m_lastChange;
    if (waiting > 0) {
        if (stalled > seconds(m_switches.fillerAfter) && !m_fillerUsed && m_switches.filler)
            freeRoomWithFiller(waiting);
        if (stalled <= seconds(m_switches.giveUpAfter)) {
            QTimer::singleShot(backupEvery, this, [this] { waitBackup(); });
            return;
        }
        m_test.finding(runTime() + QStringLiteral(" GAVE UP: backup stuck at %1 waiting for %2: %3")
                                       .arg(waiting)
                                       .arg(stallText(m_switches.giveUpAfter), backupStatus()));
    }
    windDown();
}

void EventStressRun::freeRoomWithFiller(int waiting)
{
    // Set before the attempt, so a failure is reported once and not repeated at the next poll.
    m_fillerUsed = true;
    stamped(QStringLiteral(" backup stuck at %1 waiting: %2; putting the filler in the Bin to free space").arg(waiting).arg(backupStatus()));
    try {
        // Only the file that went to the Bin is deleted, where the Bin says it lies: the
        // room comes back, and no other file of that name goes.
        if (const int error = Trash::erase(Trash::moveToTrash(*m_switches.filler)))
            m_test.finding(runTime() + QStringLiteral(" filler not deleted from the Bin: ") + qt_error_string(error));
    } catch (const Trash::Failure &failure) {
        m_test.finding(runTime() + QStringLiteral(" filler not put in the Bin: ") + QString::fromUtf8(failure.what()));
    }
    BackupQueue::shared()->schedule(true);
}

void EventStressRun::windDown()
{
    stamped(QStringLiteral(" backup queue empty; culling a few more seconds"));
    QTimer::singleShot(cullingOnFor, this, [this] {
        m_state.done = true;
        QTimer::singleShot(summaryAfter, this, [this] {
            summarise();
            auditAndEnd();
        });
    });
}

void EventStressRun::summarise()
{
    // The measured times are in seconds, hence the factor 1000: a gap of 0.31 prints as 310 ms.
    // The "250 ms" in the text repeats StressState::stallAbove and has to change with it.
    Autotest::print(QString::asprintf(
        "%s culling: %d changes, slowest %.0f ms; main thread: longest gap %.0f ms, %d gaps over 250 ms; peak memory %.2f GB",
        qPrintable(runTime()), m_state.ratings, m_state.worstUpdate * 1000, m_state.worstStall * 1000,
        int(m_state.stalls.size()), m_state.peakMemory));
}

void EventStressRun::auditAndEnd()
{
    // Loaded again because switchCopyTo() may have stored new locations since the run began;
    // m_project serves when loading fails.
    const Project project = Project::load(m_project.folder).value_or(m_project);
    const QStringList locations = project.allLocations();
    const QString backup = *m_project.backupPath;
    const StressAudit::Expected expected = m_state.expected;
    QStringList cardFiles;
    for (const QList<SourceFile> &card : std::as_const(m_cardFiles))
        for (const SourceFile &file : card)
            cardFiles.append(file.url);
    const ColorClasses classes = ColorClasses::current();
    // The worker gets copies and uses no member itself; the run is touched again only in the
    // posted callback, which checks that it still exists.
    const QPointer<EventStressRun> self(this);
    QThreadPool::globalInstance()->start([self, cardFiles, locations, backup, expected, classes] {
        const StressAudit::Result audit = StressAudit::run(cardFiles, locations, backup, expected, classes);
        QMetaObject::invokeMethod(self, [self, audit] {
            if (!self)
                return;
            for (const QString &line : audit.lines)
                Autotest::print(line);
            if (!audit.counts.clean())
                self->m_test.finding(QStringLiteral("audit: cards, project and backup do not agree"));
            const auto bytes = MemoryFootprint::current();
            // A footprint that could not be measured prints as -1.00 GB.
            Autotest::print(QString::asprintf("after audit: memory %.2f GB", bytes ? double(*bytes) / 1e9 : -1.0));
            self->m_test.finish();
        });
    });
}
