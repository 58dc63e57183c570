/*
 * Turns the model's current state into sentences about the planned ingest: blockers() gathers what
 * stands in its way, warnings() what the user should know besides. Both read the sources, plans,
 * settings and options from the model at each call, and keep nothing between calls. What they know
 * of drives comes from the last replanning through setDrives(), and a check whose folder has no
 * such facts is skipped. Several conditions are split between the two lists, so a change to one
 * usually needs a look at the other.
 */
#include "Korvelo/IngestModel/PlanChecks.h"

#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/Settings/RenameTemplate.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

// Works on the text alone: "/a/../b/" becomes "/b", but symbolic links are not resolved. Paths are
// compared in this form so that a trailing slash doesn't make one folder look like two.
QString standardised(const QString &path)
{
    return QDir::cleanPath(path);
}

// Empty when every token is known, which appendIf() then leaves out of the list.
QString unknownIn(const QString &renameTemplate)
{
    const QStringList unknown = RenameTemplate(renameTemplate).unknownTokens();
    return unknown.isEmpty() ? QString() : QStringLiteral("Unknown in Rename: ") + unknown.join(u' ');
}

void appendIf(QStringList &list, const QString &text)
{
    if (!text.isEmpty())
        list.append(text);
}

// Decides where a disconnected backup drive is reported: when true projectBlockers() lists it,
// when false warnings() does. A missing project or folder plan counts as false.
bool backupTogether(const std::optional<Project> &project)
{
    return project && project->folderPlan && project->folderPlan->backupTogether;
}

// The sum over all sources, which each destination must hold by itself: plans of 3 GB and 5 GB ask
// for 8 GB on the primary and 8 GB on the backup.
std::int64_t plannedBytes(const QList<SourcePlan> &plans)
{
    std::int64_t bytes = 0;
    for (const SourcePlan &plan : plans)
        bytes += plan.bytes();
    return bytes;
}

} // namespace

PlanChecks::PlanChecks(const IngestModel &model)
    : m_model(model)
{
}

// Replaces all three maps together, since destinationBlockers() looks up a card found in one of
// them in another. Pointers handed out by drive() before this call must not be used after it.
void PlanChecks::setDrives(const Replanning::Result &result)
{
    m_drives = result.drives;
    m_cardDrives = result.cardDrives;
    m_cardsHolding = result.cardsHolding;
}

// Null means that nothing is known about the folder, not that it is missing, so callers test the
// pointer before they judge. The folder must be spelled exactly as in the replanning result, as
// the key isn't cleaned first.
const Replanning::DriveFacts *PlanChecks::drive(const QString &folder) const
{
    const auto found = m_drives.constFind(folder);
    return found == m_drives.cend() ? nullptr : &*found;
}

QStringList PlanChecks::projectBlockers() const
{
    QStringList list;
    if (!m_model.projectMode())
        return list;
    const Project &project = *m_model.project();
    if (const auto *folder = drive(project.folder); folder && !folder->exists)
        list.append(QStringLiteral("The project's drive isn't connected."));
    if (project.copyTo)
        if (const auto *copyTo = drive(*project.copyTo); copyTo && !copyTo->exists)
            list.append(QStringLiteral("The Copy to drive (%1) isn't connected: plug it in, or Change… Copy to.")
                            .arg(copyTo->volumeName));
    // Looks at the drive and not the folder: a backup folder that doesn't exist yet on a connected
    // drive is no blocker here.
    if (backupTogether(m_model.project()) && project.backupPath)
        if (const auto *backup = drive(*project.backupPath); backup && !backup->connected)
            list.append(QStringLiteral("The backup drive (%1) isn't connected.").arg(backup->driveName));
    return list;
}

// Checks the folders chosen in the window, so it has nothing to say in project mode, where
// projectBlockers() does the work.
QStringList PlanChecks::destinationBlockers() const
{
    QStringList list;
    if (m_model.projectMode())
        return list;
    const IngestOptions &options = m_model.options();
    if (options.primary().isEmpty())
        list.append(QStringLiteral("Choose where to copy to."));
    else if (standardised(options.primary()) == QLatin1String("/"))
        list.append(QStringLiteral("Choose where to copy to: not the top of the system disk."));
    for (const auto &[label, path] : {std::pair{QStringLiteral("Copy to"), options.primary()},
                                      std::pair{QStringLiteral("Backup to"), options.backup()}}) {
        // An empty primary has been reported above, and an empty backup just means that none is
        // wanted.
        if (path.isEmpty())
            continue;
        if (const auto *facts = drive(path); facts && facts->holdsMounts) {
            list.append(QStringLiteral("%1 is the list of drives (%2): choose a folder on this computer or on a drive.")
                            .arg(label, standardised(path)));
            continue;
        }
        for (const IngestSource &source : m_model.sources()) {
            // Empty when the source isn't known to lie on a card; such a source can't rule out a
            // destination.
            const QString card = m_cardDrives.value(source.url);
            if (source.selected && !card.isEmpty() && m_cardsHolding.value(path).contains(card)) {
                list.append(QStringLiteral("%1 is on %2, the card being copied: choose a folder on this computer or on "
                                           "another drive.")
                                .arg(label, QFileInfo(card).fileName()));
                // One message for each destination is enough, even if several selected sources lie
                // on the same card.
                break;
            }
        }
    }
    return list;
}

QStringList PlanChecks::blockers(const QMap<QString, qint64> &free) const
{
    QStringList list;
    const IngestModel::Sources picked = m_model.chosen();
    const bool projectMode = m_model.projectMode();
    const bool cards = m_model.pmSourceKind() == IngestModel::SourceKind::cards;
    // Tells whether a selected source still has no file list. With ofKindOnly, sources of the kind
    // not being ingested (cards or folders) are ignored, except in project mode, where both kinds
    // count.
    const auto unread = [&](bool ofKindOnly) {
        const IngestModel::Sources &sources = m_model.sources();
        return std::any_of(sources.cbegin(), sources.cend(), [&](const IngestSource &s) {
            const bool ofKind = !ofKindOnly || projectMode || s.isVolume == cards;
            return s.selected && !s.files && ofKind;
        });
    };
    if (picked.isEmpty()) {
        // Asks about both kinds, so a source that is still being read is reported as such before
        // the user is told that nothing is chosen.
        if (unread(false))
            list.append(QStringLiteral("Reading the cards…"));
        else if (projectMode)
            list.append(QStringLiteral("Insert a card, or add a folder of photos."));
        else
            list.append(cards ? QStringLiteral("No card chosen.") : QStringLiteral("No folder or drive chosen."));
    }
    list += projectBlockers();
    list += destinationBlockers();
    for (const QString &camera : unnamedCameras())
        list.append(QStringLiteral("Whose camera is %1? Its name becomes the photographer's folder.").arg(camera));
    const IngestOptions &options = m_model.options();
    if (!projectMode)
        appendIf(list, unknownIn(options.renameTemplate()));
    if (projectMode && options.projectRename())
        appendIf(list, unknownIn(options.projectRenameTemplate()));
    const QString &primary = options.primary();
    const QString &backup = options.backup();
    if (!projectMode && !primary.isEmpty() && !backup.isEmpty() && standardised(primary) == standardised(backup))
        list.append(QStringLiteral("Copy to and Backup to are the same folder."));
    if (const IngestModel::MaybeSettings &settings = m_model.settings()) {
        const std::int64_t needed = plannedBytes(m_model.plans());
        for (const std::optional<QString> &destination : {std::optional(settings->primary), settings->backup}) {
            // No entry in free means that the space is unknown, which must not be reported as too
            // little.
            if (!destination || !free.contains(*destination))
                continue;
            // An unplugged drive has no room to tell; also one pulled since the plan.
            const auto *facts = drive(*destination);
            if (facts && (!facts->connected || (!facts->mountPoint.isEmpty() && !Volumes::shared().isMounted(facts->mountPoint))))
                continue;
            // An exact fit passes: 8 GB needed with 8 GB free adds no message.
            if (free[*destination] < needed)
                list.append(QStringLiteral("Not enough space on %1: needs %2, has %3.")
                                .arg(facts ? facts->volumeName : QStringLiteral("?"), SizeText::bytes(needed),
                                     SizeText::bytes(free[*destination])));
        }
    }
    if (!picked.isEmpty() && m_model.newFiles() == 0) {
        int already = 0;
        for (const SourcePlan &plan : m_model.plans())
            already += plan.alreadyCopied;
        // Files left out as already copied explain an empty plan. Without them, "nothing to copy"
        // is said only once the sources that count have been read, as one still being read may yet
        // bring files.
        if (already > 0)
            list.append(QStringLiteral("Everything on the chosen cards has been copied already."));
        else if (!unread(true))
            list.append(QStringLiteral("Nothing to copy from the chosen cards."));
    }
    // Listed only while the search runs; after it, warnings() names the cameras for which no clock
    // shot was found.
    if (const auto &search = m_model.clocks().search(); options.clockSync() && search) {
        const QLocale locale;
        list.append(QStringLiteral("Finding each camera's clock shot… %1 of %2 photos looked at")
                        .arg(locale.toString(search->done), locale.toString(search->total)));
    }
    return list;
}

// One warning for each chosen source with files of zero bytes. It relies on chosen() giving only
// sources whose files have been read, since the list is dereferenced untested.
QStringList PlanChecks::emptyFileWarnings() const
{
    QStringList list;
    for (const IngestSource &source : m_model.chosen()) {
        QStringList names;
        for (const SourceFile &file : *source.files)
            if (file.size == 0)
                names.append(QFileInfo(file.url).fileName());
        const qsizetype n = names.size();
        if (n == 0)
            continue;
        // Names at most three files: with five empty ones the text counts 5, shows the first three
        // and ends in "…".
        list.append(QStringLiteral("%1 file%2 on %3 %4 empty (%5%6): the card may have a problem. Don't format it until "
                                   "you've checked.")
                        .arg(QLocale().toString(n), n == 1 ? QString() : QStringLiteral("s"), source.name(),
                             n == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                             names.mid(0, 3).join(QStringLiteral(", ")), n >= 4 ? QStringLiteral("…") : QString()));
    }
    return list;
}

QStringList PlanChecks::warnings() const
{
    QStringList list;
    const IngestModel::MaybeSettings &settings = m_model.settings();
    // Settings that couldn't be built count as having no backup too.
    if (!settings || !settings->backup)
        list.append(QStringLiteral("No backup: only one copy will exist."));
    int same = 0;
    for (const SourcePlan &plan : m_model.plans())
        same += plan.sameNames;
    if (same > 0)
        list.append(QStringLiteral("Rename gives %1 photos the same name, so they'd get -A, -B… on the end. Add {seqn} "
                                   "(or {original}) to Rename to number them.")
                        .arg(same + 1));
    // The settings' own backup comes first. In project mode the project's backup path stands in
    // when the settings have none, so a disconnected drive can still be named below.
    const std::optional<QString> backup = settings && settings->backup ? settings->backup
        : m_model.projectMode()                                        ? m_model.project()->backupPath
                                                                       : std::nullopt;
    // A project that backs up together with the copy is left out, because projectBlockers()
    // already lists its disconnected drive.
    if (backup && !(m_model.projectMode() && backupTogether(m_model.project())))
        if (const auto *facts = drive(*backup); facts && !facts->connected)
            list.append(QStringLiteral("The backup drive (%1) isn't connected: photos are copied to this computer now "
                                       "and backed up once it's plugged back in. Don't format the cards until then.")
                            .arg(facts->driveName));
    const QString primary = settings ? settings->primary : m_model.options().primary();
    if (!primary.isEmpty() && settings && settings->backup) {
        const auto *p = drive(primary);
        const auto *b = drive(*settings->backup);
        // Two different folders on one volume give the warning; the same folder twice is left to
        // blockers(), which reports it outside project mode.
        if (p && b && p->volumeName == b->volumeName && standardised(primary) != standardised(*settings->backup))
            list.append(QStringLiteral("Backup is on the same drive as Copy to."));
    }
    list += emptyFileWarnings();
    const CameraClocks &clocks = m_model.clocks();
    // Waits for the search to end, since until then a missing offset may only mean that the camera
    // hasn't been reached.
    if (m_model.options().clockSync() && !clocks.search())
        for (const QString &key : clocks.cameras())
            if (!clocks.offsets().value(key))
                list.append(QStringLiteral("No clock shot in %1's first or last 40 frames: its photos keep the camera's "
                                           "own time.")
                                .arg(clocks.cameraName(key)));
    return list;
}

// Goes through the planned copies, so a camera is asked about only if a photo of it is to be
// copied. Photos without a serial are passed over, as there is nothing to look an owner up by.
QStringList PlanChecks::unnamedCameras() const
{
    if (!m_model.projectMode())
        return {};
    QSet<QString> labels;
    QSet<QString> asked; // each camera once: the owners live in the settings
    for (const SourcePlan &plan : m_model.plans()) {
        for (const PlannedCopy &copy : plan.copies) {
            const QString &serial = copy.source.serial;
            const QString label = copy.source.camera + u'|' + serial;
            if (serial.isEmpty() || asked.contains(label))
                continue;
            // Noted before the lookup, so that a camera with 500 planned photos costs one lookup
            // whether or not it has an owner.
            asked.insert(label);
            if (CameraOwners::name(serial))
                continue;
            const QString tail = CardScanner::tail(serial);
            // The tail tells apart two cameras of one model: camera "X" with tail "123" is shown
            // as "X ·123", and as plain "X" when the tail is empty.
            labels.insert(copy.source.camera + (tail.isEmpty() ? QString() : QStringLiteral(" ·") + tail));
        }
    }
    // A QSet has no fixed order; sorting keeps the questions in the same order from call to call.
    QStringList sorted(labels.cbegin(), labels.cend());
    sorted.sort();
    return sorted;
}
