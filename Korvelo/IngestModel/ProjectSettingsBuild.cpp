/*
 * Turns the input of a project ingest into IngestSettings whose callbacks give the folder of a
 * file when the planner asks. run() sets the common fields, finds each card's main camera, follows
 * one of three routes (wedding, folder plan or plain layout) and adds the video rolls last. The
 * steps fill one shared Snapshot, and the photo-folder callbacks keep it alive through a shared
 * pointer, so they still work once the build object is gone. The order matters: owners are looked
 * up through the card identities, and batch names need the counters that are worked out from those
 * owners' folders.
 */
#include "Korvelo/IngestModel/ProjectSettingsBuild.h"

#include "Korvelo/IngestModel/BatchSummary.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"


#include <algorithm>

// The input is held by reference and must outlive run(), while the project and the notes are
// copied into the snapshot for the later callbacks.
ProjectSettingsBuild::ProjectSettingsBuild(const IngestSettingsBuilder::Input &input, const Project &project)
    : m_input(input)
    , m_raws(project.allRaws())
    , m_snapshot(std::make_shared<Snapshot>())
{
    m_snapshot->project = project;
    m_snapshot->photographerFirst = project.photographerFirst.value_or(false);
    m_snapshot->notes = input.batchNotes;
}

IngestSettingsBuilder::Result ProjectSettingsBuild::run()
{
    const Project &p = m_snapshot->project;
    const bool rename = m_input.projectRename && !m_input.projectRenameTemplate.trimmed().isEmpty();
    // A blank template counts as renaming switched off, and both cases use "{original}".
    const RenameTemplate renameTemplate(rename ? m_input.projectRenameTemplate : QStringLiteral("{original}"));
    const auto backup = p.backupPath ? std::optional<QString>(p.rawsIn(*p.backupPath)) : std::nullopt;
    IngestSettings settings(p.rawsIn(p.copyFolder()), backup, QString(), renameTemplate, p.name);
    settings.layout = IngestSettings::Layout::direct;
    settings.cardFolders = true;
    settings.incremental = !m_input.copyAll;
    settings.filter = IngestSettings::Filter::all;
    settings.nameIPTC = m_input.options.nameIPTC;
    QStringList within = p.allLocations();
    if (p.backupPath)
        within.append(*p.backupPath);
    settings.incrementalWithin = within;
    settings.dayOne = p.firstDay;
    settings.span = IngestSettings::Span{p.firstDay, p.days};

    identifyCards();
    if (p.wedding.value_or(false))
        wedding(settings);
    else if (p.folderPlan)
        withPlan(settings);
    else
        plain(settings);

    IngestSettingsBuilder::Result result;
    result.project = true;
    videoRolls(settings, result);
    // This is the same choice as above, where a wedding wins over a folder plan: planKey() reads
    // the plan, so the callback is set just when withPlan() has run.
    if (p.folderPlan && !p.wedding.value_or(false)) {
        const std::shared_ptr<const Snapshot> snapshot = m_snapshot;
        result.planBatchKey = [snapshot](const SourceFile &file, int card) { return snapshot->planKey(file, card); };
    }
    result.settings = std::move(settings);
    return result;
}

// Stores the first file of the serial that most of a card's files carry. Serials A, B, B give the
// first B file. A tie goes to the serial met first, because the comparison is strict and `order`
// keeps the order of meeting, which the sorted map would lose. A card without serials gets no
// entry, and who() then falls back to the file itself.
void ProjectSettingsBuild::identifyCards()
{
    for (int card = 0; card < m_input.cards.size(); ++card) {
        QMap<QString, QList<SourceFile>> bySerial;
        QStringList order;
        for (const SourceFile &file : m_input.cards[card].corrected) {
            if (file.serial.isEmpty())
                continue;
            if (!bySerial.contains(file.serial))
                order.append(file.serial);
            bySerial[file.serial].append(file);
        }
        const QString *most = nullptr;
        for (const QString &serial : order)
            if (!most || bySerial[serial].size() > bySerial[*most].size())
                most = &serial;
        if (most)
            m_snapshot->identity.insert(card, bySerial[*most].first());
    }
}

// Gives each distinct batch key one counter, the highest next number found across the raws
// folders: if one folder answers 3 and another 5, the next new batch is 5, so the number is free
// in both. The count starts at 1, and files for which the key callback returns nothing are
// skipped.
void ProjectSettingsBuild::countBatches(const std::function<std::optional<QString>(const SourceFile &, int)> &key)
{
    for (int card = 0; card < m_input.cards.size(); ++card) {
        for (const SourceFile &file : m_input.cards[card].corrected) {
            const auto batchKey = key(file, card);
            if (!batchKey || m_snapshot->counters.contains(*batchKey))
                continue;
            int next = 1;
            for (const QString &raws : m_raws)
                next = std::max(next, IngestNames::nextBatch(raws, *batchKey));
            m_snapshot->counters.insert(*batchKey, next);
        }
    }
    // The keys in the counters are those this ingest's files produced, so a choice or an
    // unfinished batch recorded for another key has no effect.
    for (auto counted = m_snapshot->counters.cbegin(); counted != m_snapshot->counters.cend(); ++counted)
        if (const auto target = existingTarget(counted.key()))
            m_snapshot->continued.insert(counted.key(), *target);
}

std::optional<QString> ProjectSettingsBuild::existingTarget(const QString &key)
{
    // An entry here settles the matter: a folder name continues that batch, and an empty one asks
    // for a new batch even if an unfinished one is on record.
    if (const auto chosen = m_input.batchTarget.constFind(key); chosen != m_input.batchTarget.cend())
        return chosen->isEmpty() ? std::nullopt : std::optional<QString>(*chosen);
    const QString unfinishedKey = Project::standardised(m_snapshot->project.folder) + QLatin1Char('|') + key;
    const auto unfinished = m_input.unfinishedBatches.constFind(unfinishedKey);
    if (unfinished == m_input.unfinishedBatches.cend())
        return std::nullopt;
    // An unfinished batch is continued only while the raws folders still hold it under this key;
    // otherwise the files get a new number.
    if (BatchSummary::holds(m_raws, key, *unfinished))
        return *unfinished;
    return std::nullopt;
}

void ProjectSettingsBuild::labelSerials()
{
    m_snapshot->labels = m_input.cameraLabels;
}

// Each batch is keyed by its day folder, or by day and owner when the photographer comes first.
// Labels may be set after the counting here because plainKey() doesn't read them, unlike
// planKey().
void ProjectSettingsBuild::plain(IngestSettings &settings)
{
    const Snapshot &snapshot = *m_snapshot;
    countBatches([&snapshot](const SourceFile &file, int card) { return snapshot.plainKey(file, card); });
    labelSerials();
    settings.flattenCards = true;
    const std::shared_ptr<const Snapshot> shared = m_snapshot;
    settings.photoFolder = [shared](const SourceFile &file, int card) { return shared->plainFolder(file, card); };
}

// ---- The snapshot's rules, called on the planner's thread -----------------------------

const SourceFile &ProjectSettingsBuild::Snapshot::who(const SourceFile &file, int card) const
{
    // A file without a serial is taken to come from its card's main camera. The returned reference
    // points into the snapshot or at the argument itself, so `file` must stay alive while it is
    // used.
    if (!file.serial.isEmpty())
        return file;
    const auto found = identity.constFind(card);
    return found == identity.cend() ? file : *found;
}

QString ProjectSettingsBuild::Snapshot::ownerOf(const SourceFile &file, int card) const
{
    return FolderPlan::safe(IngestNames::owner(who(file, card)));
}

QString ProjectSettingsBuild::Snapshot::day(const QDateTime &date, const QString &owner) const
{
    return project.dayFolder(date, owner).value_or(IngestSettings::offDateFolder(date));
}

// The key is the path of the folder the batch sits in, so it has to match the parts that
// plainFolder() puts before the batch name.
QString ProjectSettingsBuild::Snapshot::plainKey(const SourceFile &file, int card) const
{
    const QString owner = ownerOf(file, card);
    const QString dayFolder = day(file.captureDate, owner);
    return photographerFirst ? dayFolder + QLatin1Char('/') + owner : dayFolder;
}

// A continued batch keeps its existing folder name, and a typed note is then ignored. A new one
// gets its number with at least two digits, plus the cleaned note if there is one: counter 3 with
// "Church" gives "03 Church", without a note "03".
QString ProjectSettingsBuild::Snapshot::batch(const std::optional<QString> &key) const
{
    if (!key)
        return QString();
    if (const auto existing = continued.constFind(*key); existing != continued.cend())
        return *existing;
    const QString number = QString::asprintf("%02d", counters.value(*key, 1));
    const QString note = FolderPlan::safe(notes.value(*key), QString());
    return note.isEmpty() ? number : number + QLatin1Char(' ') + note;
}

// Joins day, batch, owner and camera, or day, owner, batch and camera when the photographer comes
// first. Only the second form passes the owner and the camera's label on to the camera folder
// name.
QString ProjectSettingsBuild::Snapshot::plainFolder(const SourceFile &file, int card) const
{
    const SourceFile &camera = who(file, card);
    const QString owner = ownerOf(file, card);
    const QString dayFolder = day(file.captureDate, owner);
    const QString batchFolder = batch(plainKey(file, card));
    if (!photographerFirst)
        return QStringList{dayFolder, batchFolder, owner, IngestNames::cameraFolder(camera)}.join(QLatin1Char('/'));
    const auto label = labels.constFind(camera.serial);
    const auto cameraLabel = label == labels.cend() ? std::nullopt : std::optional<QString>(*label);
    return QStringList{dayFolder, owner, batchFolder, IngestNames::cameraFolder(camera, owner, cameraLabel)}.join(
        QLatin1Char('/'));
}
