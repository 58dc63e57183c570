// Where picked photos go and under which names.
#include "KorveloCore/Selects/Selects.h"

#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/Photos/FileOps_Names.h"
#include "KorveloCore/Photos/SelectsFolders.h"
#include "KorveloCore/Support/FolderPaths.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace Selects {

namespace {

// The same photo is there when a file of its name holds the same bytes; a different
// photo that happens to share the name and size is not.
bool sameContent(const QString &a, const QString &b)
{
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    // Comparing sizes first spares reading both files in full when they can't be equal.
    if (!infoB.exists() || infoA.size() != infoB.size())
        return false;
    try {
        return VerifiedCopy::hashFromDisk(a) == VerifiedCopy::hashFromDisk(b);
    } catch (const VerifiedCopy::Failure &) {
        // A file that can't be read counts as different, so the pick gets a name of its own
        // instead of being taken for the one already there.
        return false;
    }
}

} // namespace

QString folder(const QString &photo, const Location &location)
{
    const QString photoFolder = QDir::cleanPath(QFileInfo(photo).path());
    if (location.plan) {
        // With a folder plan, the plan names the Selects folders for a photo below its project; a
        // photo elsewhere gets a Selects folder inside its own folder.
        if (const auto inner = FolderPaths::below(photoFolder, location.plan->project))
            return FolderPaths::joined(location.plan->project, location.plan->plan.selectsFolders(*inner));
        return photoFolder + QLatin1Char('/') + location.plan->plan.selectsFolderName();
    }
    if (location.project && location.batchDepth) {
        const auto inner = FolderPaths::below(photoFolder, *location.project);
        // The photo must lie deeper than the batch level. With depth 1, a photo in "Day 1/Raw"
        // below the project goes to the Selects folder in "Day 1"; one directly in "Day 1" falls
        // through to the last line, which puts the folder beside "Day 1".
        if (inner && inner->size() > *location.batchDepth)
            return FolderPaths::joined(*location.project, inner->first(*location.batchDepth) + QStringList{folderName});
    }
    return QFileInfo(photoFolder).path() + QLatin1Char('/') + folderName;
}

QList<Entry> plan(const QList<Photo> &photos, const Location &location)
{
    QList<Entry> entries;
    QHash<QString, QSet<QString>> handedOut;
    // Each Selects folder is listed once for the whole plan: a batch of hundreds of picks
    // lands in a handful of folders.
    QHash<QString, FileOps::Names::PhotoStems> listed;
    for (const Photo &photo : photos) {
        // A pick that is itself in a Selects folder gets no entry, so the plan can be shorter than
        // the picks.
        if (SelectsFolders::isInSelects(photo.url()))
            continue;
        const QString target = folder(photo.url(), location);
        const QStringList files = FileOps::companions(photo, FileOps::Pairing::both, true);
        const QString stem = FileOps::Names::oldStem(photo.url());
        const QStringList extensions = FileOps::Names::suffixes(files, stem);

        Entry entry;
        const QString existing = target + QLatin1Char('/') + stem + QLatin1Char('.') + extensions.value(0);
        // Only the picked photo's own bytes decide whether it is there already; its companions are
        // then sorted out one by one.
        if (sameContent(photo.url(), existing)) {
            entry.already = true;
            for (qsizetype i = 0; i < files.size(); ++i) {
                const QString there = target + QLatin1Char('/') + stem + QLatin1Char('.') + extensions[i];
                // The sidecar is copied again each time, so that later edits reach Selects, and so
                // is a companion that is missing there. The rest go to placed, which copy() reads
                // only to queue backups they lack.
                if (files[i] == photo.sidecar() || !QFileInfo::exists(there))
                    entry.files.append({files[i], there});
                else
                    entry.placed.append(there);
            }
            entries.append(entry);
            continue;
        }
        // Names given out earlier in this plan are not on disk yet, and the folder listing is
        // taken only once. Two different photos called IMG_1 from two folders would otherwise both
        // be planned as IMG_1 in the same target.
        QSet<QString> &given = handedOut[target];
        if (!listed.contains(target))
            listed.insert(target, FileOps::Names::photoStemsIn(target));
        // One stem is chosen for all the extensions together, so a photo and its companions keep
        // matching names.
        const QString chosen = FileOps::freeStem(stem, extensions, target, given, listed.value(target));
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString name = chosen + QLatin1Char('.') + extensions[i];
            // Kept in lower case so that names differing only in case count as the same one.
            given.insert(name.toLower());
            entry.files.append({files[i], target + QLatin1Char('/') + name});
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace Selects
