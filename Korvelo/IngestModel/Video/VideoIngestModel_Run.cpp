/*
 * Takes the ticked cards from reserved rolls to a verified copy and its reports. start() reserves
 * the roll folders, plans the copies into them and launches the run, whose callbacks feed progress
 * back into the cards. The end of the run hands the plans and hashes to a worker, and the reports
 * it writes come back as each card's result and the list of timelines. The run knows cards by
 * their position among the chosen ones, so that order must stay fixed from planning to the last
 * callback.
 */
#include "Korvelo/IngestModel/Video/VideoIngestModel.h"

#include "Korvelo/Common/Desktop/Chime.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"
#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Ingest/Settings/RenameTemplate.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "Platform/Errors/Error.h"
#include "Platform/Threads/MainThread.h"

#include <QDir>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace {

// A name the user or a camera gave becomes one folder, cleaned as every folder name is,
// so the planner's own cleaning leaves it as the window shows it.
QString cleaned(const QString &component)
{
    // A name with nothing usable in it still needs a folder of its own.
    return FolderPlan::safe(component, QStringLiteral("Unnamed"));
}

} // namespace

QString VideoIngestModel::dayFolder(const QDateTime &reference) const
{
    // Local time decides the date, so a clip filmed late in the evening stays on the day its user
    // would name.
    if (!m_projectMode || !m_project)
        return reference.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    // A clip outside the project's days has no number and goes to an off-date folder instead.
    const auto day = IngestSettings::projectDay(reference, m_project->firstDay, m_project->days);
    return day ? QStringLiteral("Day %1").arg(*day) : IngestSettings::offDateFolder(reference);
}

// The card must have clips: camera() and the earliest clip are both read without a test.
// assignRolls() sees to that before calling.
QString VideoIngestModel::rollFolder(const Card &card, VideoProject::Registry &registry) const
{
    const QList<SourceFile> clips = card.clips();
    const SourceFile camera = *card.camera();
    const QString key = card.cameraKey();
    // The letter belongs to the camera and the roll to this card's clips, so two cards from one
    // camera share a letter but are asked for separately.
    const QString letter = registry.letter(key);
    const QString roll = registry.roll(VideoProject::cardKey(key, clips), letter);
    // One date places the whole card: clips from 23:50 and 00:10 both go into the folder of the
    // first day, and the roll is not split.
    const auto earliest = std::min_element(clips.cbegin(), clips.cend(), [](const SourceFile &a, const SourceFile &b) {
        return a.captureDate < b.captureDate;
    });
    return QStringList{VideoProject::root(), dayFolder(earliest->captureDate), cleaned(IngestNames::owner(camera)),
                       cleaned(VideoProject::cameraFolder(letter, camera.camera, camera.serial)), roll}
        .join(QLatin1Char('/'));
}

QMap<QString, QString> VideoIngestModel::assignRolls(VideoProject::Registry &registry) const
{
    QMap<QString, QString> folders;
    // Cards ask the registry in list order, all against the same object, so each one sees what the
    // cards before it were given.
    for (const Card &card : m_cards)
        if (card.selected && card.files && !card.clips().isEmpty())
            folders.insert(card.url, rollFolder(card, registry));
    return folders;
}

std::optional<VideoIngestModel::Rolls> VideoIngestModel::rolls() const
{
    const auto folder = registryFolder();
    if (!folder)
        return std::nullopt;
    Rolls rolls;
    // This copy is changed but not written back, so the folders are a preview; reserveRolls() has
    // the final say.
    rolls.registry = VideoProject::Registry::load(*folder);
    try {
        rolls.folders = assignRolls(rolls.registry);
    } catch (const Korvelo::Error &) {
        // Every letter is taken: no card can be given a roll.
        return std::nullopt;
    }
    return rolls;
}

std::optional<QMap<QString, QString>> VideoIngestModel::reserveRolls(const QString &folder)
{
    // On a first ingest the folder may not exist yet, and the registry is kept in it.
    QDir().mkpath(folder);
    QMap<QString, QString> folders;
    try {
        // Loaded afresh under the folder's lock: a photo ingest into the same project
        // between the window's drawing and now can't be given the same roll.
        VideoProject::Registry::reserve(folder, [&](VideoProject::Registry &registry) { folders = assignRolls(registry); });
    } catch (const Korvelo::Error &error) {
        // Rolls nobody reserved could be given to another card too: nothing is copied.
        setStartFailure(error.sentence());
        return std::nullopt;
    }
    return folders;
}

void VideoIngestModel::start()
{
    const auto primaryFolder = primary();
    const auto folder = registryFolder();
    // rolls() serves as a rehearsal here: when no letter is left, it returns none before anything
    // is reserved.
    if (m_running || problem() || !primaryFolder || !folder || !rolls())
        return;
    setStartFailure(std::nullopt);
    // From here on only the reserved folders count, which may differ from those last shown.
    const std::optional<QMap<QString, QString>> folders = reserveRolls(*folder);
    if (!folders)
        return;
    // These three lists run in parallel: entry 1 in each is the same card, and the run reports its
    // progress under that number.
    QStringList chosen;
    QStringList rollPaths;
    QList<QList<SourceFile>> scanned;
    for (Card &card : m_cards) {
        // A ticked card without clips was given no folder and is left out.
        if (!card.selected || !folders->contains(card.url))
            continue;
        // The last run's roll would otherwise show beside this run's progress.
        card.result.reset();
        chosen.append(card.url);
        rollPaths.append(folders->value(card.url));
        scanned.append(card.files.value_or(QList<SourceFile>{}));
    }

    const std::optional<QString> backup = backupDest();
    // The template keeps the camera's own file names.
    IngestSettings settings(*primaryFolder, backup, QString(), RenameTemplate(QStringLiteral("{original}")), QString());
    settings.layout = IngestSettings::Layout::direct;
    settings.filter = IngestSettings::Filter::all;
    settings.incremental = true;
    settings.namesClipsBesidePhotos = false;
    // The registry folder is named rather than the primary: in project mode that takes in the
    // whole project, not just its camera files.
    settings.incrementalWithin = QStringList{*folder};
    if (backup)
        settings.incrementalWithin->append(*backup);
    // The paths are captured by copy, so the function stays valid after start() has returned. A
    // number outside the list gets no roll.
    settings.videoRoll = [rollPaths](int source, const QList<SourceFile> &) -> std::optional<QString> {
        return source >= 0 && source < rollPaths.size() ? std::optional<QString>(rollPaths[source]) : std::nullopt;
    };

    QList<SourcePlan> plans = IngestPlanner::plan(chosen, scanned, settings, *m_ledger);
    // The slash stops a folder whose name merely begins like the root's from passing the test
    // below.
    const QString videoRoot = VideoProject::root() + QLatin1Char('/');
    // The planner was given everything on the card, photos included; just the copies under the
    // video root are kept.
    for (SourcePlan &plan : plans)
        plan.copies.removeIf([&](const PlannedCopy &copy) { return !copy.name.startsWith(videoRoot); });

    m_run = IngestRun::create(plans, settings, m_ledger);
    // Stored before the run starts, as its callbacks need them to find the cards and write the
    // reports.
    m_chosen = chosen;
    m_runPrimary = *primaryFolder;
    m_runBackup = backup;
    // Set before the launch, so a drive event can't add or drop cards from here on.
    setRunning(true);
    setFinished(false);
    setTimelines({});
    m_started = QDateTime::currentDateTimeUtc();
    // Others may hold the run through run(), so its callbacks must cope with the model being gone.
    QPointer<VideoIngestModel> self(this);
    m_run->onProgress = [self](int card, const SourceProgress &progress) {
        if (self)
            self->progressed(card, progress);
    };
    m_run->onFinished = [self](const std::optional<QString> &) {
        if (self)
            self->runEnded();
    };
    m_run->start();
}

// `chosen` counts the cards taken into the run, not the whole list. With A unticked and B ticked,
// 0 means B, which sits at 1 in `m_cards`; the url bridges the two.
void VideoIngestModel::progressed(int chosen, const SourceProgress &progress)
{
    if (chosen < 0 || chosen >= m_chosen.size())
        return;
    const int index = indexOf(m_chosen[chosen]);
    if (index < 0)
        return;
    m_cards[index].progress = progress;
    emit cardsChanged();
}

void VideoIngestModel::runEnded()
{
    if (!m_run)
        return;
    setRunning(false);
    setFinished(true);
    setWritingReports(true);
    const QHash<QString, quint64> hashes = m_run->xxh64Snapshot();
    const QList<SourcePlan> plans = m_run->plans();
    // The function is copied now, so installing other services later doesn't affect these reports.
    const auto reports = IngestServices::current().videoReports;
    // The run no longer counts as running, so another start() may replace the stored folders and
    // start time while the worker writes. It therefore works on copies of them all.
    QThreadPool::globalInstance()->start(
        [self = QPointer<VideoIngestModel>(this), reports, plans, hashes, primary = m_runPrimary, backup = m_runBackup,
         started = m_started] {
            const VideoReports::Output output = reports(plans, hashes, primary, backup, started);
            MainThread::post([self, output] {
                if (self)
                    self->reportsWritten(output);
            });
        });
}

void VideoIngestModel::reportsWritten(const VideoReports::Output &output)
{
    setWritingReports(false);
    // A roll whose card has left the list finds no match and is passed over.
    for (const VideoReports::Roll &roll : output.rolls)
        for (Card &card : m_cards)
            if (roll.source == card.url)
                card.result = roll;
    emit cardsChanged();
    // Timelines may be written more than once under the same path, and each path is listed once.
    // Sorting gives a steady order and lets setTimelines() recognise an unchanged list.
    QStringList timelines;
    for (const QString &file : output.written)
        if (file.endsWith(QStringLiteral(".fcpxml"), Qt::CaseInsensitive) && !timelines.contains(file))
            timelines.append(file);
    std::sort(timelines.begin(), timelines.end());
    setTimelines(timelines);
    // The same sound whether cards failed, the run was stopped or nothing was new.
    Chime::play(Chime::glass);
}

// Clearing a failure that isn't there sends no signal, so the folder and mode setters can call
// this freely.
void VideoIngestModel::setStartFailure(const std::optional<QString> &failure)
{
    if (m_startFailure == failure)
        return;
    m_startFailure = failure;
    emit startFailureChanged();
}

void VideoIngestModel::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}

void VideoIngestModel::setFinished(bool finished)
{
    // start() puts this back to false, so the end of every run is signalled anew.
    if (m_finished == finished)
        return;
    m_finished = finished;
    emit finishedChanged();
}

// On from the end of the copy until the reports are back, a stretch in which running is already
// off.
void VideoIngestModel::setWritingReports(bool writing)
{
    if (m_writingReports == writing)
        return;
    m_writingReports = writing;
    emit writingReportsChanged();
}

void VideoIngestModel::setTimelines(const QStringList &timelines)
{
    // start() passes an empty list, which takes away the last run's timelines and stays silent if
    // there were none.
    if (m_timelines == timelines)
        return;
    m_timelines = timelines;
    emit timelinesChanged();
}
