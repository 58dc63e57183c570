// What the planner asks of folders: the job folders a plan fills, the shots a folder
// already holds, which folders are too broad to look into, and free space.
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

namespace IngestPlanner {

namespace {

// The folder levels of a planned name, without the file name at its end: "Gala/Card 1/A.jpg" gives
// Gala and Card 1, a bare "A.jpg" gives an empty list.
QStringList folderComponents(const QString &name)
{
    QStringList components = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.size() < 2)
        return {};
    components.removeLast();
    return components;
}

// The levels both lists share from the start. It stops at the first difference, so equal levels
// further down don't count.
QStringList commonLead(const QStringList &a, const QStringList &b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return a.first(n);
}

QString withoutExtension(const QString &relative)
{
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    const qsizetype point = relative.lastIndexOf(QLatin1Char('.'));
    // The point must come at least one character after the last slash: "Day.1/IMG" and
    // "Day.1/.hidden" stay whole, while "Day.1/IMG.jpg" loses its ".jpg".
    return point > slash + 1 ? relative.left(point) : relative;
}

QStringList entries(const QString &folder, bool recursive)
{
    QStringList found;
    if (!recursive) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        const QStringList parts = relative.split(QLatin1Char('/'));
        // Tests just the part below the folder, so a dot in the folder's own path hides nothing,
        // while a hidden level below it leaves out the files inside.
        if (std::none_of(parts.begin(), parts.end(), [](const QString &part) { return part.startsWith(u'.'); }))
            found.append(relative);
    }
    return found;
}

} // namespace

// Groups the copies by their first level and narrows each group to the levels its copies share:
// "Gala/Day 1/A.jpg" and "Gala/Day 2/B.jpg" give Gala below the primary, but two copies in
// Gala/Day 1 give Gala/Day 1.
QStringList jobFolders(const QList<SourcePlan> &plans, const IngestSettings &settings)
{
    if (settings.layout == IngestSettings::Layout::direct || settings.jobFolderName(std::nullopt, 0).isEmpty())
        return {settings.primary};
    QStringList order;
    QHash<QString, QStringList> kept;
    for (const SourcePlan &plan : plans) {
        for (const PlannedCopy &copy : plan.copies) {
            const QStringList components = folderComponents(copy.name);
            // Empty for a copy placed straight in the destination; that group keeps no levels and
            // so yields the primary folder itself.
            const QString key = components.value(0);
            if (!kept.contains(key)) {
                order.append(key);
                kept.insert(key, components);
            } else {
                kept[key] = commonLead(kept[key], components);
            }
        }
    }
    if (order.isEmpty())
        return {settings.primaryFolder()};
    QStringList folders;
    for (const QString &key : order)
        folders.append((QStringList(settings.primary) + kept[key]).join(QLatin1Char('/')));
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Zero for a too broad folder means not counted, not empty. Recursive entries keep their
// subfolder, so A/IMG_1.jpg and B/IMG_1.jpg are two shots, while IMG_1.CR3 and IMG_1.JPG side by
// side are one.
int existingShots(const QString &folder, bool recursive)
{
    if (isTooBroad(folder))
        return 0;
    QSet<QString> shots;
    for (const QString &entry : entries(folder, recursive)) {
        const QString name = entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.startsWith(u'.') || entry.toLower().endsWith(QLatin1String(".xmp")))
            continue;
        shots.insert(withoutExtension(entry));
    }
    return int(shots.size());
}

bool isTooBroad(const QString &path)
{
    // The canonical path follows links but is empty for a path that doesn't exist; the cleaned
    // text then stands in, so an unplugged drive's folder can still be recognised.
    const QString resolved = QFileInfo(QDir::cleanPath(path)).canonicalFilePath();
    const QString clean = resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
    if (clean == QLatin1String("/") || clean == QLatin1String("/home") || clean == QDir::cleanPath(QDir::homePath()))
        return true;
    // A drive's own folder, mounted or unplugged.
    return Volumes::shared().drive(clean).mountPoint == clean;
}

qint64 freeSpace(const QString &path)
{
    QString existing = QDir::cleanPath(path);
    // Climbs to the nearest existing parent: for /media/card/Gala/Day 1 with nothing below card
    // yet, it asks /media/card. The slash count ends the climb when one slash is left.
    while (!QFileInfo::exists(existing) && existing.count(QLatin1Char('/')) > 1)
        existing = QFileInfo(existing).path();
    const QStorageInfo storage(existing);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    return std::max<qint64>(storage.bytesAvailable(), 0);
}

} // namespace IngestPlanner
