#include "KorveloCore/Ingest/Planning/IngestPlanner.h"

#include "KorveloCore/Metadata/CameraRating.h"
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/Planning/IngestFolderRule.h"
#include "KorveloCore/Ingest/Planning/MovedCopies.h"
#include "KorveloCore/Ingest/Planning/PlacedCopy.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "Platform/Text/TextOrder.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <numeric>

namespace IngestPlanner {

namespace {

struct Shot
{
    int source = 0;
    QList<SourceFile> files;
};

int kindRank(const SourceFile &file)
{
    const QString ext = file.ext().toLower();
    if (FileKinds::rawExtensions().contains(ext))
        return 0;
    return CardScanner::imageExtensions().contains(ext) ? 1 : 2;
}

bool isVideo(const SourceFile &file)
{
    return VideoProject::isVideoFile(file.url);
}

bool wantedByKind(const SourceFile &file, IngestSettings::Filter filter)
{
    static const QSet<QString> nonRaw{"jpg", "jpeg", "hif", "heic", "tif", "tiff"};
    const QString ext = file.ext().toLower();
    switch (filter) {
    case IngestSettings::Filter::raw:
        return !nonRaw.contains(ext);
    case IngestSettings::Filter::jpeg:
        return !FileKinds::rawExtensions().contains(ext);
    case IngestSettings::Filter::all:
        break;
    }
    return true;
}

bool isSameOrInsideFolder(const QString &path, const QString &folder)
{
    return (QDir::cleanPath(path) + QLatin1Char('/')).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

// Where a copy moved since it was recorded may be now: the folders where a recorded copy
// counts, less those of the backup destination (the same bytes there are the backup, not
// the copy), else the primary destination.
QStringList movedCopiesScope(const IngestSettings &settings)
{
    if (!settings.incrementalWithin)
        return {settings.primary};
    QStringList folders;
    for (const QString &folder : *settings.incrementalWithin) {
        if (!settings.backup || !(isSameOrInsideFolder(folder, *settings.backup) || isSameOrInsideFolder(*settings.backup, folder)))
            folders.append(folder);
    }
    return folders;
}

// The copy the ledger vouches for, or none when the file is to be copied.
std::optional<QString> copiedBefore(const SourceFile &file, const IngestSettings &settings, const IngestLedger &ledger,
                                    MovedCopies &moved)
{
    if (!settings.incremental)
        return std::nullopt;
    if (settings.incrementalHistory)
        return ledger.everCopied(file);
    return ledger.copy(file, settings.incrementalWithin, &moved);
}

bool existsAt(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A backup drive that is unplugged, or stands where another drive is mounted now, has
// nothing to look at: its copies are away, not missing.
bool backupReachable(const IngestSettings &settings)
{
    if (!settings.backup)
        return false;
    return Volumes::shared().destinationReachable(*settings.backup);
}

// The path of a recorded copy below the primary destination, or none elsewhere.
std::optional<QString> belowPrimary(const QString &copy, const IngestSettings &settings)
{
    const QString primary = QDir::cleanPath(settings.primary) + QLatin1Char('/');
    const QString path = QDir::cleanPath(copy);
    if (!path.startsWith(primary))
        return std::nullopt;
    return path.sliced(primary.size());
}

// The recorded copy of `file` at `name` below the primary destination, when it is in
// place there and the backup destination has nothing at the same place.
std::optional<PlannedCopy> missingBackup(const SourceFile &file, const QString &name, const IngestSettings &settings)
{
    if (!existsAt(settings.primary + QLatin1Char('/') + name)
        || existsAt(*settings.backup + QLatin1Char('/') + name))
        return std::nullopt;
    return PlannedCopy{file, name, std::nullopt};
}

// The file's own extension after its point, cleaned like any name; nothing (not even the
// point) for a file without one. An extension takes at most half a name, so a clash
// suffix always finds room before it.
QString extensionTail(const SourceFile &file)
{
    const QString ext = FileName::safe(file.ext(), QString());
    if (ext.isEmpty())
        return {};
    return QLatin1Char('.') + UnicodeText::truncatedUtf8(ext, FileName::maxNameBytes / 2);
}

// The base name a recorded copy got: its file name less the extension tail the planner
// gave it.
QString recordedStem(const QString &name, const SourceFile &file)
{
    const QString fileName = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const QString tail = extensionTail(file);
    return fileName.endsWith(tail) ? fileName.chopped(tail.size()) : fileName;
}

// What the ledger filter leaves: the files to plan, and per shot the base name its
// recorded copies below the primary destination got.
struct Kept
{
    QList<SourceFile> files;
    QHash<QByteArray, QString> recordedStems;
};

// Lock, kind and ledger filters; counts the files the ledger holds in the plan's
// `alreadyCopied` and notes those whose backup copy is missing.
Kept kept(const QList<SourceFile> &files, const IngestSettings &settings, const IngestLedger &ledger,
          MovedCopies &moved, SourcePlan &plan)
{
    const bool checkBackups = backupReachable(settings);
    Kept result;
    for (const SourceFile &file : files) {
        const bool lockWanted = settings.lockFilter == IngestSettings::LockFilter::both
                                || file.locked == (settings.lockFilter == IngestSettings::LockFilter::locked);
        if (!lockWanted || !wantedByKind(file, settings.filter))
            continue;
        const std::optional<QString> copy = copiedBefore(file, settings, ledger, moved);
        if (!copy) {
            result.files.append(file);
            continue;
        }
        ++plan.alreadyCopied;
        const std::optional<QString> name = belowPrimary(*copy, settings);
        if (!name)
            continue;
        result.recordedStems.insert(file.shotKey(), recordedStem(*name, file));
        if (checkBackups) {
            if (std::optional<PlannedCopy> backup = missingBackup(file, *name, settings))
                plan.backups.append(std::move(*backup));
        }
    }
    return result;
}

// With a roll folder for the card's videos they become copies of their own, apart from
// naming, and so do the sidecars and thumbnails of the card's video folders, which an
// editor's tools look for beside the clips; the rest stay in `files`.
QList<PlannedCopy> videoCopies(QList<SourceFile> &files, const QList<SourceFile> &all, const QString &root, int source,
                               const IngestSettings &settings)
{
    if (!settings.videoRoll || std::none_of(files.begin(), files.end(), isVideo))
        return {};
    QList<SourceFile> videos;
    std::copy_if(all.begin(), all.end(), std::back_inserter(videos), isVideo);
    const std::optional<QString> roll = settings.videoRoll(source, videos);
    if (!roll)
        return {};
    const QSet<QString> material = VideoProject::videoFiles(all, root);
    const auto rolled = [&material](const SourceFile &file) { return isVideo(file) || material.contains(file.url); };
    QList<PlannedCopy> copies;
    for (const SourceFile &file : files) {
        if (rolled(file))
            copies.append({file, FileName::safePath(*roll + QLatin1Char('/') + VideoProject::relativePath(file, root)),
                           std::nullopt});
    }
    files.removeIf(rolled);
    return copies;
}

bool ratedHighEnough(const QList<SourceFile> &files, int minimum)
{
    return std::any_of(files.begin(), files.end(), [minimum](const SourceFile &file) {
        return CardScanner::imageExtensions().contains(file.ext().toLower())
               && CameraRating::cached(file.url, file.modified) >= minimum;
    });
}

QList<Shot> shotsOf(const QList<SourceFile> &files, int source, int minCameraRating)
{
    QList<Shot> shots;
    QHash<QByteArray, qsizetype> index;
    for (const SourceFile &file : files) {
        const QByteArray key = file.shotKey();
        auto it = index.constFind(key);
        if (it == index.cend()) {
            it = index.insert(key, shots.size());
            shots.append(Shot{source, {}});
        }
        shots[*it].files.append(file);
    }
    if (minCameraRating > 0)
        shots.removeIf([minCameraRating](const Shot &shot) { return !ratedHighEnough(shot.files, minCameraRating); });
    for (Shot &shot : shots) {
        std::stable_sort(shot.files.begin(), shot.files.end(),
                         [](const SourceFile &a, const SourceFile &b) { return kindRank(a) < kindRank(b); });
    }
    return shots;
}

// Capture time first, then the first file's name as the file manager orders names.
void sortByCapture(QList<Shot> &shots)
{
    QStringList names;
    for (const Shot &shot : shots)
        names.append(shot.files.first().stem());
    QList<qsizetype> nameRank(shots.size());
    const QList<qsizetype> order = TextOrder::permutation(names);
    for (qsizetype rank = 0; rank < order.size(); ++rank)
        nameRank[order[rank]] = rank;
    QList<qsizetype> positions(shots.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        const QDateTime &dateA = shots[a].files.first().captureDate;
        const QDateTime &dateB = shots[b].files.first().captureDate;
        if (dateA != dateB)
            return dateA < dateB;
        return nameRank[a] < nameRank[b];
    });
    QList<Shot> sorted;
    sorted.reserve(shots.size());
    for (qsizetype position : positions)
        sorted.append(std::move(shots[position]));
    shots = std::move(sorted);
}

// A name is taken below a destination root unless what holds it looks like this very
// file's copy: a crash can place a copy before the ledger records it, and the next plan
// must not give the file a second name beside it (the run proves the bytes).
bool takenBelow(const QStringList &roots, const QString &relative, const SourceFile &file)
{
    return std::any_of(roots.begin(), roots.end(), [&](const QString &root) {
        const QString path = root + QLatin1Char('/') + relative;
        return existsAt(path) && !PlacedCopy::looksLike(path, file, PlacedCopy::Clock::fine);
    });
}

QString joined(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// The name every copy falls back to when its own cleans to nothing.
const QString untitled = QStringLiteral("Untitled");

// One copy's file name: the shot's base name, the clash letters when there are any, and
// the file's extension, the base name cut so that the whole fits.
QString copyName(const QString &base, const QString &letters, const SourceFile &file)
{
    const QString suffix = letters.isEmpty() ? QString() : QLatin1Char('-') + letters;
    return FileName::fitted(base, suffix + extensionTail(file));
}

bool recursiveCount(const IngestSettings &settings)
{
    if (settings.cardFolders)
        return true;
    return settings.pm && (settings.pm->structure != PMFolders::SourceStructure::ignore || !settings.pm->mergeDisks);
}

int sequenceBase(const QList<Shot> &shots, const IngestSettings &settings)
{
    if (!settings.renameTemplate.usesSeq())
        return 0;
    std::optional<QDateTime> first;
    if (!shots.isEmpty())
        first = shots.first().files.first().captureDate;
    const QString name = FileName::safePath(settings.jobFolderName(first, 0));
    const QString folder = name.isEmpty() ? settings.primary : settings.primary + QLatin1Char('/') + name;
    return existingShots(folder, recursiveCount(settings));
}

// Everything one planning remembers across shots and sources.
struct Naming
{
    const IngestSettings &settings;
    const IngestFolderRule &folders;
    QStringList roots;
    int base = 0;
    QSet<QString> given;
    QSet<QString> noted;
    // Per shot, the base name its files recorded in the ledger got: the rest of a shot a
    // crash cut short follow it, rather than take a name of their own.
    QHash<QByteArray, QString> recordedStems;

    bool clashes(const QList<SourceFile> &files, const QStringList &dirs, const QString &name,
                 const QString &letters) const
    {
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString target = joined(dirs[i], copyName(name, letters, files[i]));
            if (given.contains(target.toLower()) || takenBelow(roots, target, files[i]))
                return true;
        }
        return false;
    }

    // The copies of one shot, all under one base name.
    QList<PlannedCopy> place(const Shot &shot, int position, SourcePlan &plan)
    {
        const SourceFile &first = shot.files.first();
        std::optional<QString> seqn;
        if (settings.seqn) {
            SequenceNumber number = *settings.seqn;
            number.value += position;
            seqn = number.text();
        }
        std::optional<QString> ingestSeq;
        if (settings.pm)
            ingestSeq = settings.pm->sequenceText(shot.source);
        const QString name = FileName::safe(settings.renameTemplate.render(first, base + position + 1, settings.job,
                                                                           seqn, ingestSeq, settings.nameIPTC),
                                            untitled);
        QStringList dirs;
        const QString shotFolder = folders.folder(first, shot.source);
        for (const SourceFile &file : shot.files)
            dirs.append(settings.folderPerFile ? folders.folder(file, shot.source) : shotFolder);

        const QString sameNameKey = joined(shotFolder, copyName(name, QString(), first)).toLower();
        if (noted.contains(sameNameKey) && !settings.renameTemplate.text().trimmed().isEmpty())
            ++plan.sameNames;
        noted.insert(sameNameKey);

        QString stem = name;
        QString letters;
        const auto recorded = recordedStems.constFind(first.shotKey());
        if (recorded != recordedStems.cend() && !clashes(shot.files, dirs, *recorded, letters)) {
            stem = *recorded;
        } else {
            for (qint64 k = 1; clashes(shot.files, dirs, name, letters); ++k)
                letters = FileOps::letters(k - 1);
        }

        QList<PlannedCopy> copies;
        for (qsizetype i = 0; i < shot.files.size(); ++i) {
            const QString target = joined(dirs[i], copyName(stem, letters, shot.files[i]));
            given.insert(target.toLower());
            copies.append({shot.files[i], target, seqn});
        }
        return copies;
    }
};

} // namespace

QList<SourcePlan> plan(const QStringList &sources, const IngestSettings &settings, const IngestLedger &ledger)
{
    QList<QList<SourceFile>> scanned;
    for (const QString &source : sources)
        scanned.append(CardScanner::scan(source, IngestSettings::LockFilter::both));
    return plan(sources, scanned, settings, ledger);
}

QList<SourcePlan> plan(const QStringList &sources, const QList<QList<SourceFile>> &scanned,
                       const IngestSettings &settings, const IngestLedger &ledger)
{
    QList<SourcePlan> plans;
    QList<Shot> shots;
    QHash<QByteArray, QString> recordedStems;
    MovedCopies moved(movedCopiesScope(settings));
    for (int s = 0; s < sources.size(); ++s) {
        SourcePlan plan;
        plan.root = sources[s];
        plan.left = CardScanner::specialFiles(sources[s]);
        const QList<SourceFile> all = s < scanned.size() ? scanned[s] : QList<SourceFile>();
        Kept files = kept(all, settings, ledger, moved, plan);
        plan.copies = videoCopies(files.files, all, sources[s], s, settings);
        shots += shotsOf(files.files, s, settings.minCameraRating);
        recordedStems.insert(files.recordedStems);
        plans.append(std::move(plan));
    }
    sortByCapture(shots);

    const IngestFolderRule folders(sources, scanned, settings);
    Naming naming{settings, folders, {settings.primary}, sequenceBase(shots, settings), {}, {}, recordedStems};
    if (settings.backup)
        naming.roots.append(*settings.backup);
    for (int i = 0; i < shots.size(); ++i) {
        SourcePlan &plan = plans[shots[i].source];
        plan.copies += naming.place(shots[i], i, plan);
    }
    for (SourcePlan &plan : plans)
        TextOrder::sortBy(plan.copies, [](const PlannedCopy &copy) { return copy.source.url; });
    return plans;
}

} // namespace IngestPlanner
