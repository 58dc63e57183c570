/*
 * Checks what a run left on disk and returns both printable lines and the counts behind them. The
 * locations are first merged into one map from relative path to location, from which the photos
 * and sidecars are drawn. Cards and project are compared by how often each digest occurs, so names
 * and folders play no part; project and backup are compared path by path. Sidecars are then
 * compared byte for byte with their mirrors, and the culling's last ratings with what the sidecars
 * hold. Files that cannot be read are counted and do not stop the audit.
 */
#include "Korvelo/EventStressTest/StressAudit.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Every entry below `folder` relative to it, hidden ones and their insides left out; an
// unreadable folder lists nothing.
QStringList listing(const QString &folder)
{
    QStringList entries;
    const QDir root(folder);
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString relative = root.relativeFilePath(walk.next());
        // The walk does enter hidden folders, so the whole relative path is tested: "Day
        // 1/.cache/a.jpg" is dropped for its "/.".
        if (!relative.startsWith(u'.') && !relative.contains(QStringLiteral("/.")))
            entries.append(relative);
    }
    return entries;
}

// The file's SHA-256 as read from its medium; none when it can't be read.
std::optional<QString> digest(const QString &path)
{
    // A failure to read becomes an empty result, so one bad file is counted by the caller and the
    // rest are still checked.
    try {
        return VerifiedCopy::hashFromDisk(path);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QByteArray> contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The sum over `from` of what each digest has more there than in `than`.
int surplus(const QHash<QString, int> &from, const QHash<QString, int> &than)
{
    int sum = 0;
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        sum += std::max(0, it.value() - than.value(it.key()));
    return sum;
}

QString nameOf(const QString &relative)
{
    return relative.section(u'/', -1);
}

} // namespace

// The totals (card files, photos, files on the backup, sidecars, re-rated) are no faults and are
// left out, so an audit that found no files at all is clean too.
bool StressAudit::Counts::clean() const
{
    return cardUnreadable == 0 && missing == 0 && extraOrDuplicated == 0 && differing == 0 && notOnBackup == 0 && sidecarsDifferent == 0
           && sidecarsMissing == 0 && wrong == 0;
}

// Goes by the extension alone, so a folder named like a photo passes; run() tests for a real file
// separately in the project.
bool StressAudit::isPhoto(const QString &path)
{
    return FileKinds::isPhotoExtension(FileName::lowerExtension(path));
}

StressAudit::Result StressAudit::run(const QStringList &cardFiles, const QStringList &locations, const QString &backup,
                                     const Expected &expected, const ColorClasses &classes)
{
    Result result;
    Counts &counts = result.counts;
    const QStringList backupList = listing(backup);
    const QSet<QString> backupPaths(backupList.cbegin(), backupList.cend());

    // A relative path two locations hold is the later one's.
    QMap<QString, QString> locationOf;
    for (const QString &location : locations) {
        int photosHere = 0;
        for (const QString &relative : listing(location)) {
            locationOf.insert(relative, location);
            // Counted per location before the merge, so a path held by two locations counts in
            // both lines but once in the project total.
            photosHere += isPhoto(relative) && QFileInfo(location + u'/' + relative).isFile() ? 1 : 0;
        }
        result.lines.append(QStringLiteral("audit: %1 photos in %2").arg(photosHere).arg(location));
    }
    QStringList photos;
    QStringList sidecars;
    // The map is ordered by path, which makes the order of photos and sidecars the same from run
    // to run.
    for (auto it = locationOf.cbegin(); it != locationOf.cend(); ++it) {
        if (!QFileInfo(it.value() + u'/' + it.key()).isFile())
            continue;
        if (isPhoto(it.key()))
            photos.append(it.key());
        else if (FileName::lowerExtension(it.key()) == QStringLiteral("xmp"))
            sidecars.append(it.key());
    }

    QHash<QString, int> cardDigests;
    for (const QString &file : cardFiles) {
        if (!isPhoto(file))
            continue;
        ++counts.cardFiles;
        // Digests are counted, not just collected: a picture that lies on two cards must be in the
        // project twice.
        if (const auto sum = digest(file))
            ++cardDigests[*sum];
        else
            ++counts.cardUnreadable;
    }

    QHash<QString, int> projectDigests;
    for (const QString &relative : std::as_const(photos)) {
        counts.onBackup += backupPaths.contains(relative) ? 1 : 0;
        const auto here = digest(locationOf.value(relative) + u'/' + relative);
        if (!here) {
            // An unreadable project photo goes under differing and skips the backup check, so a
            // photo falls under differing or notOnBackup, never both, and the subtraction in the
            // checksum line holds. Its digest is not counted either, so its card file also shows
            // as missing.
            ++counts.differing;
            continue;
        }
        ++projectDigests[*here];
        if (!backupPaths.contains(relative)) {
            ++counts.notOnBackup;
            continue;
        }
        // A backup file that cannot be read gives no digest, which is unequal to `here` and so
        // counts as differing.
        if (digest(backup + u'/' + relative) != here)
            ++counts.differing;
    }
    counts.photos = int(photos.size());
    // The same two tables are compared in both directions. One photo replaced by another thus
    // gives one missing and one extra, though the number of files agrees.
    counts.missing = surplus(cardDigests, projectDigests);
    counts.extraOrDuplicated = surplus(projectDigests, cardDigests);
    result.lines.append(QStringLiteral("audit: cards %1 files; project %2 (missing %3, extra or duplicated %4); backup has %5")
                            .arg(counts.cardFiles)
                            .arg(counts.photos)
                            .arg(counts.missing)
                            .arg(counts.extraOrDuplicated)
                            .arg(counts.onBackup));
    if (counts.cardUnreadable > 0)
        result.lines.append(QStringLiteral("audit: %1 card files could not be read").arg(counts.cardUnreadable));
    result.lines.append(QStringLiteral("audit: project = backup by checksum for %1 of %2; differing %3, not on backup %4")
                            .arg(counts.photos - counts.differing - counts.notOnBackup)
                            .arg(counts.photos)
                            .arg(counts.differing)
                            .arg(counts.notOnBackup));

    QStringList clashes;
    for (const QString &relative : std::as_const(photos)) {
        const QString name = nameOf(relative);
        // Finds names such as "IMG_1-A.JPG". The list is for information and does not affect the
        // counts.
        if (name.contains(QStringLiteral("-A.")) || name.contains(QStringLiteral("-B.")))
            clashes.append(name);
    }
    std::sort(clashes.begin(), clashes.end());
    if (!clashes.isEmpty())
        result.lines.append(QStringLiteral("audit: renamed on ingest (name clash): ") + clashes.join(QStringLiteral(", ")));

    for (const QString &relative : std::as_const(sidecars)) {
        // A mirror that cannot be opened counts as missing, whatever the reason; a project sidecar
        // that cannot be opened counts as different.
        const auto mirrored = contents(backup + u'/' + relative);
        if (!mirrored)
            ++counts.sidecarsMissing;
        else if (contents(locationOf.value(relative) + u'/' + relative) != mirrored)
            ++counts.sidecarsDifferent;
    }
    counts.sidecars = int(sidecars.size());
    result.lines.append(QStringLiteral("audit: sidecars %1; on backup identical %2, different %3, missing %4")
                            .arg(counts.sidecars)
                            .arg(counts.sidecars - counts.sidecarsDifferent - counts.sidecarsMissing)
                            .arg(counts.sidecarsDifferent)
                            .arg(counts.sidecarsMissing));

    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const XMP::Fields held = XMP::readFile(it.key(), classes);
        // Stars and colour class must both match; one of them being off makes the sidecar wrong,
        // counted once.
        if (held.rating != it.value().first || held.colorClass != it.value().second)
            ++counts.wrong;
    }
    counts.rerated = int(expected.size());
    result.lines.append(QStringLiteral("audit: photos re-rated %1; sidecar holds the latest stars and colour for %2, wrong %3")
                            .arg(counts.rerated)
                            .arg(counts.rerated - counts.wrong)
                            .arg(counts.wrong));
    return result;
}
