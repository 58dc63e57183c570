/*
 * Writes the capture times from sidecars into RAW files, and puts the camera's own times back from
 * the log. Both commands take the same path: photosActedOn picks the photos, a scan turns those
 * that need work into jobs, confirm asks, and run spreads the jobs over a queue. The scan only
 * reads, so no RAW changes before the user agrees. The queue's tasks share one RunState and post
 * progress and the final report to the main thread.
 */
#include "Korvelo/MainWindow/FeatureCommands/RawTimesCommand.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/PhotoTools/RawDates.h"
#include "KorveloCore/PhotoTools/RawTimesLog.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Threads/OperationQueue.h"
#include "Platform/Drives/Volumes.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <memory>

namespace {

constexpr int filesAtOnce = 4;
constexpr int progressEvery = 25;
constexpr int failuresShown = 12;

QString rawFiles(int count)
{
    // Only 1 takes the singular, so 0 and 2 both read "RAW files"; the number is grouped as the
    // user's locale does it.
    return QLocale().toString(count) + (count == 1 ? QStringLiteral(" RAW file") : QStringLiteral(" RAW files"));
}

// A backup root on a drive that is not connected: that drive's name.
std::optional<QString> missingDrive(const RawTimes::Places &places)
{
    if (!places.backupRoot)
        return std::nullopt;
    const Drive drive = Volumes::shared().drive(*places.backupRoot);
    return drive.mounted ? std::nullopt : std::optional(drive.name());
}

// What one run shares between its queue's threads and the main thread's reports.
struct RunState
{
    // One UTC start time serves the whole run, however long its files take.
    RunState(RawTimes::Run::Mode mode, QList<RawTimes::Job> jobs)
        : run(mode, QDateTime::currentDateTimeUtc()), jobs(std::move(jobs))
    {
    }

    RawTimes::Run run;
    QList<RawTimes::Job> jobs;
    std::shared_ptr<OperationQueue> queue = std::make_shared<OperationQueue>(QStringLiteral("RAW times"), filesAtOnce);
};

// The logs' entries, each log read once per command.
class LogEntries
{
public:
    std::optional<RawTimesLog::Entry> of(const RawTimes::Places &places)
    {
        // Whatever the read returns is kept, an empty result too, so a log without entries isn't
        // read again for the next photo.
        if (!m_logs.contains(places.log))
            m_logs.insert(places.log, RawTimesLog::read(places.log));
        const QHash<QString, RawTimesLog::Entry> &entries = m_logs[places.log];
        // Entries are found by the file's relative path within its log, not by its full URL.
        const auto entry = entries.constFind(places.relative);
        return entry == entries.cend() ? std::nullopt : std::optional(*entry);
    }

private:
    QHash<QString, QHash<QString, RawTimesLog::Entry>> m_logs;
};

// What Write Times into RAWs found among the chosen photos.
struct WriteSurvey
{
    // Each RAW ends up in just one of these four; photos that aren't RAWs are counted nowhere.
    QList<RawTimes::Job> jobs;
    QSet<QString> missingDrives;
    int withoutTime = 0;
    int alreadyHave = 0;
};

WriteSurvey surveyForWriting(const QList<Photo> &photos)
{
    WriteSurvey survey;
    LogEntries logs;
    for (const Photo &photo : photos) {
        if (!photo.isRAW())
            continue;
        const std::optional<Tools::CaptureTime> time = Tools::sidecarCaptureTime(photo);
        if (!time) {
            ++survey.withoutTime;
            continue;
        }
        // A RAW without fraction fields holds the whole second only: writing it again would
        // change nothing but the log.
        const std::optional<RawDates::Time> own = RawDates::read(photo.url());
        // The fraction is matched by its beginning: a RAW with 42 already has a sidecar's 4, but a
        // RAW with 4 lacks a sidecar's 42 and becomes a job. A sidecar without a fraction matches
        // whatever the RAW holds.
        if (own && own->date == time->date && (own->subsec.isEmpty() || own->subsec.startsWith(time->fraction))) {
            ++survey.alreadyHave;
            continue;
        }
        const RawTimes::Places places = RawTimes::places(photo.url());
        if (const std::optional<QString> drive = missingDrive(places)) {
            // The scan goes on after a missing drive, so the user hears of all of them at once;
            // the set names each only once.
            survey.missingDrives.insert(*drive);
            continue;
        }
        const std::optional<RawTimesLog::Entry> entry = logs.of(places);
        // A camera time already logged goes along with the job, since the file itself may by now
        // carry a time written earlier.
        survey.jobs.append(RawTimes::Job{photo.url(), places, time->date, time->fraction,
                                         entry ? std::optional(entry->cameraTime) : std::nullopt});
    }
    return survey;
}

QString writeQuestionText(const WriteSurvey &survey)
{
    // One job with a backup copy is enough for the question to mention copies.
    const bool copies = std::any_of(survey.jobs.begin(), survey.jobs.end(), [](const RawTimes::Job &job) { return job.places.backup.has_value(); });
    QString text = QStringLiteral("Each RAW gets the time in its sidecar") + (copies ? QStringLiteral(", and so does its backup copy") : QString())
        + QStringLiteral(". Only the date fields change; every other byte is checked afterwards. The camera's own times are "
                         "kept, so Tools › Put Back Camera Times undoes it.");
    if (survey.alreadyHave > 0)
        text += QStringLiteral("\n\n%1 already have it.").arg(survey.alreadyHave);
    return text;
}

} // namespace

RawTimesCommand::RawTimesCommand(const CommandNeighbours &neighbours, Done onDone)
    : m_neighbours(neighbours)
    , m_onDone(std::move(onDone))
{
}

// Gives nothing when there is no library or no photo; the user has been told by then, so callers
// simply return.
std::optional<QList<Photo>> RawTimesCommand::photosActedOn()
{
    if (!m_neighbours.window.library()) {
        Beep::sound();
        return std::nullopt;
    }
    QList<Photo> photos;
    for (const int index : m_neighbours.targets.opPhotos())
        photos.append(m_neighbours.window.library()->photos().at(index));
    if (photos.isEmpty()) {
        Beep::sound();
        m_neighbours.messages.showBanner(QStringLiteral("Select the photos first."), false, false);
        return std::nullopt;
    }
    return photos;
}

void RawTimesCommand::tell(const QString &title, const QString &text)
{
    // Nobody is there to close an alert in a self-test run, so the text goes to the log.
    if (m_neighbours.window.selfTestRun()) {
        qWarning("Korvelo: %s: %s", qUtf8Printable(title), qUtf8Printable(text));
        return;
    }
    m_neighbours.messages.runAlert(Alert{title, text, {QStringLiteral("OK")}});
}

bool RawTimesCommand::confirm(const QString &message, const QString &text, const QString &button)
{
    // A self-test run counts as a yes without asking. Otherwise only button 0, the action listed
    // first, agrees.
    return m_neighbours.window.selfTestRun()
           || m_neighbours.messages.runAlert(Alert{message, text, {button, Alert::cancel}}) == 0;
}

// Tells onDone of zero files and no failures, so whoever waits for the command still hears that it
// ended.
void RawTimesCommand::nothingToDo(const QString &why)
{
    m_neighbours.messages.showBanner(why, false, false);
    if (m_onDone)
        m_onDone(0, {});
}

void RawTimesCommand::writeTimesIntoRaws()
{
    const std::optional<QList<Photo>> photos = photosActedOn();
    if (!photos)
        return;
    // Comes before the scan: the copies are checked against the card as they are made, and a RAW
    // changed meanwhile would no longer match it.
    if (const std::shared_ptr<BackupQueue> backups = BackupQueue::shared(); backups && backups->waiting().files > 0) {
        tell(QStringLiteral("The backup is still being made"),
             QStringLiteral("Times can be written into the RAWs once every photo is backed up (the backup is checked "
                            "against the card as it's made). ")
                 + backups->statusText().value_or(QString()));
        return;
    }
    const WriteSurvey survey = surveyForWriting(*photos);
    // One unplugged drive stops the whole command, not just its own photos, so no original gets a
    // time that its backup copy misses.
    if (!survey.missingDrives.isEmpty()) {
        QStringList names = survey.missingDrives.values();
        names.sort();
        tell(QStringLiteral("Plug in the backup drive"),
             names.join(QStringLiteral(", ")) + QStringLiteral(" holds the backup copies; they get the same times, so it needs to be connected."));
        return;
    }
    if (survey.jobs.isEmpty()) {
        // With no jobs left, the first reason that holds wins: 2 RAWs that have the time and 3
        // without one report the 2. If both counts are 0, there was no RAW among the photos.
        nothingToDo(survey.alreadyHave > 0    ? QStringLiteral("These RAWs already have their sidecar's time.")
                    : survey.withoutTime == 0 ? QStringLiteral("No RAW files selected.")
                                              : QStringLiteral("No capture time in these photos' sidecars to write."));
        return;
    }
    if (confirm(QStringLiteral("Write the capture time into %1?").arg(rawFiles(int(survey.jobs.size()))), writeQuestionText(survey),
                QStringLiteral("Write Times")))
        run(survey.jobs, QStringLiteral("Times written into RAWs"), RawTimes::Run::Mode::write);
}

void RawTimesCommand::putBackCameraTimes()
{
    const std::optional<QList<Photo>> photos = photosActedOn();
    if (!photos)
        return;
    QList<RawTimes::Job> jobs;
    LogEntries logs;
    for (const Photo &photo : *photos) {
        if (!photo.isRAW())
            continue;
        const RawTimes::Places places = RawTimes::places(photo.url());
        const std::optional<RawTimesLog::Entry> entry = logs.of(places);
        // A RAW without a log entry has no camera time to go back to.
        if (!entry)
            continue;
        // Only a file that still carries the time written gets its camera's time back.
        const std::optional<RawDates::Time> own = RawDates::read(photo.url());
        // The logged time is split at its first point: one ending in 30.45 gives the text up to 30
        // and the fraction 45. An entry with no point, or with nothing before or after it, is
        // skipped, as both halves are needed.
        const qsizetype point = entry->cameraTime.indexOf(QLatin1Char('.'));
        if (!own || !entry->written.startsWith(own->date) || point <= 0 || point == entry->cameraTime.size() - 1)
            continue;
        // Stops at the first missing drive, with no job started yet, since jobs are only being
        // collected here.
        if (const std::optional<QString> drive = missingDrive(places)) {
            tell(QStringLiteral("Plug in the backup drive"), *drive + QStringLiteral(" holds the backup copies; they go back too."));
            return;
        }
        // The last field stays empty: the time to write is itself the camera's.
        jobs.append(RawTimes::Job{photo.url(), places, entry->cameraTime.first(point), entry->cameraTime.sliced(point + 1), std::nullopt});
    }
    if (jobs.isEmpty()) {
        nothingToDo(QStringLiteral("None of these RAWs have had a time written in by Korvelo."));
        return;
    }
    if (confirm(QStringLiteral("Put the camera's own time back into %1?").arg(rawFiles(int(jobs.size()))),
                QStringLiteral("Each goes back byte for byte to what the camera wrote. The sidecars keep the corrected time."),
                QStringLiteral("Put Back")))
        run(jobs, QStringLiteral("Camera times put back"), RawTimes::Run::Mode::putBack);
}

// Queues one task for each job and returns while they run. The list must not be empty, as the
// report is posted by the task that brings the count to the total; both callers check this first.
void RawTimesCommand::run(const QList<RawTimes::Job> &jobs, const QString &title, RawTimes::Run::Mode mode)
{
    const int total = int(jobs.size());
    const auto progress = [title, total](int finished) {
        return title + QStringLiteral(": %1 of %2…").arg(QLocale().toString(finished), QLocale().toString(total));
    };
    m_neighbours.messages.showBanner(progress(0), false, false);
    const auto state = std::make_shared<RunState>(mode, jobs);
    const LiveNeighbours live(m_neighbours);
    const auto report = [live, state, title, total, onDone = m_onDone] {
        // The waiting tasks hold the state and the state holds the queue; letting the queue go
        // here breaks that circle, and does so on the main thread.
        state->queue.reset();
        // Without a window nothing is shown, and onDone isn't called either.
        if (!live)
            return;
        // The files' times have changed, so the facts are loaded again. The library is fetched
        // anew, because the window may have none by now.
        if (live->window.library())
            live->window.library()->loadInfo(false);
        const QStringList failures = state->run.failures();
        // 40 jobs with 3 failures give 37, and the alert's title ends in "37 of 40".
        const int done = total - int(failures.size());
        // The alert lists at most the first 12 failures. A self-test run with failures shows
        // neither alert nor banner and leaves them to onDone.
        if (!failures.isEmpty() && !live->window.selfTestRun())
            live->messages.runAlert(Alert{title + QStringLiteral(": %1 of %2").arg(done).arg(total),
                                                  failures.mid(0, failuresShown).join(QLatin1Char('\n')), {QStringLiteral("OK")}});
        else if (failures.isEmpty())
            live->messages.showBanner(title + QStringLiteral(": ") + rawFiles(done), true, false);
        if (onDone)
            onDone(done, failures);
    };
    for (const RawTimes::Job &job : jobs) {
        state->queue->add([state, job, live, progress, report, total] {
            // Tasks can end out of order, so the returned count, not the job's place in the list,
            // decides who reports.
            const int finished = state->run.perform(job);
            // With 60 jobs, banners follow at 25 and 50; with 50, only at 25, as the last file
            // brings the final report instead.
            if (finished % progressEvery == 0 && finished < total)
                MainThread::post([live, progress, finished] {
                    // Tested again on the main thread, since the window may have closed after the
                    // post.
                    if (live)
                        live->messages.showBanner(progress(finished), false, false);
                });
            if (finished == total)
                MainThread::post(report);
        });
    }
}
