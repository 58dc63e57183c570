/*
 * Turns a Snapshot into a Result in one pass. Settings are built first, off-day files are taken
 * off the cards, and the planner runs; files in left-out folders can only be told by their planned
 * names, so dropping them calls for a second planner run. The reasons for files dropped on the way
 * are gathered per source and added to the final plans. Batches come from those plans, while the
 * tree uses the names of the first one. The order of the steps in run() therefore decides what
 * each figure includes.
 */
#include "Korvelo/IngestModel/Replanning.h"

#include "Korvelo/IngestModel/Sources/IngestDrives.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "Platform/Drives/Volumes.h"

#include <QFileInfo>
#include <QLocale>

namespace Replanning {

namespace {

// Takes what follows the last dot, in lower case to match the sets in isPhoto(): "A.B.JPG" gives
// "jpg", and a name without a dot gives an empty string.
QString lowerExtension(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

// Why a file of an off day stays on the card, in the log's words (which don't follow the
// user's language).
QString offDayReason(const QString &key)
{
    if (key == undatedKey)
        return QStringLiteral("no capture date, and its file is dated outside the project's days");
    // The key is read back as a date: "2024-06-08" becomes "taken 8 Jun 2024, outside the
    // project's days".
    const QDate day = QDate::fromString(key, Qt::ISODate);
    return QStringLiteral("taken ") + QLocale::c().toString(day, QStringLiteral("d MMM yyyy"))
        + QStringLiteral(", outside the project's days");
}

// Drops a card's files from days the user (or the default) leaves on the card, noting
// each in `left`, and counts the photos and videos of every off day. A photo without a
// capture date is not put on its file's day: that day is when the file was last written.
QList<SourceFile> keptDays(const Snapshot &snapshot, const QString &url, const QList<SourceFile> &files,
                           QList<OffDate> &offDays, QList<SourcePlan::Left> &left)
{
    const auto video = snapshot.input.video;
    // Without a video part in the input this set is empty, and each file is judged by its day
    // alone.
    const QSet<QString> clips = video ? video->videoFiles(files, url) : QSet<QString>();
    QMap<QString, IngestCount> counts;
    QList<SourceFile> kept;
    for (const SourceFile &file : files) {
        // Clips stay whatever their day, and neither they nor files with a project day folder add
        // to the off-day counts.
        if (clips.contains(file.url) || snapshot.project->dayFolder(file.captureDate, std::nullopt)) {
            kept.append(file);
            continue;
        }
        const QString key = file.undated ? undatedKey : IngestSettings::offDateKey(file.captureDate);
        // Counted before the choice is asked, so a day keeps its full count whether its files are
        // copied or left.
        counts[key].add(file.url);
        if (snapshot.keepsDay(key))
            kept.append(file);
        else
            left.append({file.url, offDayReason(key)});
    }
    // The map runs in key order, so ISO dates come oldest first and "undated" after them, as a
    // letter sorts behind digits.
    for (auto day = counts.cbegin(); day != counts.cend(); ++day)
        if (!day.value().isEmpty())
            offDays.append({day.key(), day.value()});
    return kept;
}

// Without built settings, the plan is still made against the placeholder destination, so cards can
// be counted and sorted before a destination is chosen. `built` itself is not filled in, which is
// how run() knows to skip the tree and free space.
IngestSettings workingSettings(const Snapshot &snapshot, const IngestSettingsBuilder::Result &built)
{
    if (built.settings)
        return *built.settings;
    const IngestSettingsBuilder::Input &input = snapshot.input;
    return IngestSettingsBuilder::withOptions(IngestSettings(placeholderDestination, std::nullopt, input.job,
                                                             RenameTemplate(input.renameTemplate), input.job),
                                              input.options);
}

// Counts the photos and videos of every card that lie in left-out folders, and drops those
// files and their companions from the cards, noting each in `left` under its card.
bool leaveOut(const Snapshot &snapshot, Result &result, QList<QList<SourceFile>> &files,
              QMap<QString, QList<SourcePlan::Left>> &left)
{
    QSet<QString> dropped;
    for (const SourcePlan &plan : std::as_const(result.plans)) {
        IngestCount count;
        for (const PlannedCopy &copy : plan.copies) {
            if (!FolderTree::isLeftOut(copy.name, snapshot.leftOut))
                continue;
            dropped.insert(copy.source.url);
            // Filed under the plan's root, the same key run() uses to fetch the reasons.
            left[plan.root].append({copy.source.url, QStringLiteral("its folder is unticked")});
            count.add(copy.name);
        }
        if (!count.isEmpty())
            result.leftOutPhotos.insert(plan.root, count);
    }
    for (QList<SourceFile> &card : files)
        card.removeIf([&](const SourceFile &file) { return dropped.contains(file.url); });
    // Tells run() whether the plan it has is out of date; with nothing dropped, it still stands.
    return !dropped.isEmpty();
}

bool holdsMounts(const QString &folder, const QString &mountPoint)
{
    if (mountPoint == folder)
        return false;
    // The closing slash stops "/media/ab/CARD" from counting as inside "/media/a". The root folder
    // already ends in one, and a second would match no mount.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QList<MountTable::Entry> mounts = Volumes::shared().mounts();
    return std::any_of(mounts.cbegin(), mounts.cend(), [&](const MountTable::Entry &entry) {
        return entry.mountPoint.startsWith(prefix);
    });
}

} // namespace

} // namespace Replanning

// Goes by the extension alone and never opens the file, so it also works for paths that don't
// exist.
bool Replanning::isPhoto(const QString &path)
{
    static const QSet<QString> pictures{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("hif"),
                                        QStringLiteral("heic")};
    const QString extension = lowerExtension(path);
    return pictures.contains(extension) || FileKinds::rawExtensions().contains(extension);
}

Replanning::DriveFacts Replanning::driveFacts(const QString &folder)
{
    const Drive drive = Volumes::shared().drive(folder);
    DriveFacts facts;
    facts.mountPoint = drive.mountPoint;
    // A folder that no mount holds counts as connected; only a known drive that isn't mounted
    // counts as unplugged.
    facts.connected = drive.mounted || drive.mountPoint.isEmpty();
    // The system disk's mount point has no last component to name it by.
    facts.driveName = drive.mountPoint.isEmpty() ? folder
        : drive.name().isEmpty()                 ? QStringLiteral("this computer")
                                                 : drive.name();
    facts.volumeName = drive.mountPoint.isEmpty() ? QStringLiteral("?") : facts.driveName;
    if (!facts.connected)
        facts.volumeName += QStringLiteral(" (not plugged in)");
    // holdsMounts() compares paths as text, so a relative folder has to be made absolute first.
    facts.holdsMounts = holdsMounts(QFileInfo(folder).absoluteFilePath(), drive.mountPoint);
    facts.exists = QFileInfo::exists(folder);
    return facts;
}

Replanning::Result Replanning::run(const Snapshot &snapshot)
{
    Result result;
    result.built = IngestSettingsBuilder::build(snapshot.input);
    const IngestSettings working = workingSettings(snapshot, result.built);
    // A working copy: the snapshot is const, and both dropping steps shorten these lists.
    QList<QList<SourceFile>> files = snapshot.files;
    QMap<QString, QList<SourcePlan::Left>> left; // by source
    if (snapshot.project) {
        for (int i = 0; i < files.size(); ++i) {
            QList<OffDate> offDays;
            // `urls` and `files` run in parallel, so each list of files needs its card's url at
            // the same index.
            files[i] = keptDays(snapshot, snapshot.urls[i], files[i], offDays, left[snapshot.urls[i]]);
            if (!offDays.isEmpty())
                result.offDates.insert(snapshot.urls[i], offDays);
        }
    }
    result.plans = IngestPlanner::plan(snapshot.urls, files, working, *snapshot.ledger);
    // Gathered before leaveOut() runs, so an unticked folder is still in the tree and can be
    // ticked again.
    QStringList names;
    for (const SourcePlan &plan : std::as_const(result.plans))
        for (const PlannedCopy &copy : plan.copies)
            names.append(copy.name);
    if (!snapshot.leftOut.isEmpty() && leaveOut(snapshot, result, files, left))
        result.plans = IngestPlanner::plan(snapshot.urls, files, working, *snapshot.ledger);
    // Added only now, since a second planner run replaces the plans and would lose them.
    for (SourcePlan &plan : result.plans)
        plan.left += left.value(plan.root);
    // The limit holds for each card by itself: with 10, cards of 25 and 4 copies keep 10 and 4.
    // Zero keeps none, and a negative limit cuts nothing. The batches below see the shortened
    // plans; the tree's names were taken before the cut.
    if (snapshot.limit && *snapshot.limit >= 0)
        for (SourcePlan &plan : result.plans)
            plan.copies = plan.copies.mid(0, *snapshot.limit);
    if (const auto &built = result.built.settings) {
        result.tree = FolderTree::build(built->primary, names, snapshot.leftOut, 4);
        result.free.insert(built->primary, IngestPlanner::freeSpace(built->primary));
        if (built->backup)
            result.free.insert(*built->backup, IngestPlanner::freeSpace(*built->backup));
    }
    if (snapshot.project) {
        result.batches = BatchSummary::batches(result.plans, *snapshot.project, result.built.planBatchKey);
        if (snapshot.project->wedding.value_or(false))
            result.weddingCards = BatchSummary::weddingCards(result.plans);
    }
    // The destination and backup join the folders asked about, so their drives get facts too; an
    // empty backup is skipped below.
    QStringList folders = snapshot.folders;
    if (const auto &built = result.built.settings)
        folders << built->primary << built->backup.value_or(QString());
    for (const QString &folder : std::as_const(folders))
        if (!folder.isEmpty())
            result.drives.insert(folder, driveFacts(folder));
    for (const QString &source : snapshot.selected)
        if (const auto drive = IngestDrives::cardDrive(source))
            result.cardDrives.insert(source, *drive);
    // Tests each folder against each card. Two selected sources on one card give the same mount
    // point, which the set holds once.
    for (const QString &folder : std::as_const(folders))
        for (const QString &card : std::as_const(result.cardDrives))
            if (!folder.isEmpty() && IngestDrives::isInside(folder, card))
                result.cardsHolding[folder].insert(card);
    return result;
}
