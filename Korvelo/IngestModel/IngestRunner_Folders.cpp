// Where a run's copies land, as folders: the ones opened afterwards, and the project's own
// folders made inside them once the copies are in.
#include "Korvelo/IngestModel/IngestRunner.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

int componentCount(const QString &path)
{
    return int(QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
}

} // namespace

QStringList IngestRunner::copiedFolders(const IngestSettings &settings) const
{
    QStringList folders;
    for (const SourcePlan &plan : m_model.plans()) {
        const int rootDepth = componentCount(plan.root);
        for (const PlannedCopy &copy : plan.copies) {
            if (!counts(copy))
                continue;
            // Kept card folders sit between the job's folders and the file: strip them.
            const int depth = settings.flattenCards ? 0 : componentCount(QFileInfo(copy.source.url).path()) - rootDepth;
            const QStringList parts = copy.name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            const qsizetype kept = std::max<qsizetype>(0, parts.size() - 1 - std::max(depth, 0));
            QString folder = settings.primary;
            if (kept > 0)
                folder += QLatin1Char('/') + parts.mid(0, kept).join(QLatin1Char('/'));
            if (!folders.contains(folder))
                folders.append(folder);
        }
    }
    return folders;
}

bool IngestRunner::counts(const PlannedCopy &copy) const
{
    const std::optional<Project> &project = m_model.project();
    if (!project || m_model.classic() || project->dayFolder(copy.source.captureDate, std::nullopt))
        return true;
    const QString key = IngestSettings::offDateKey(copy.source.captureDate);
    return m_model.offDateChoice(key) == IngestModel::OffDateChoice::copyOpen;
}

void IngestRunner::makeOwnFolders()
{
    if (!m_model.projectMode() || !m_model.project()->folderPlan)
        return;
    const FolderPlan &plan = *m_model.project()->folderPlan;
    const QStringList keys = plan.inside.keys();
    if (std::none_of(keys.cbegin(), keys.cend(), [](const QString &k) { return k.startsWith(QLatin1String("step:")); }))
        return;
    const QStringList tops = plan.parent ? QStringList{FolderPlan::safe(*plan.parent)} : QStringList();
    QSet<QString> dirs;
    for (const SourcePlan &source : m_model.plans())
        for (const PlannedCopy &copy : source.copies)
            dirs.insert(copy.name.contains(QLatin1Char('/')) ? copy.name.section(QLatin1Char('/'), 0, -2) : QString());
    const QStringList roots = ownFolderRoots();
    for (const QString &dir : std::as_const(dirs)) {
        for (const QStringList &own : plan.ownFolders(tops + dir.split(QLatin1Char('/'), Qt::SkipEmptyParts))) {
            for (const QString &root : roots)
                // A folder that exists is left; one that cannot be made does not stop the
                // others. None is made through a link below the root, as no copy is.
                DurableFolders::make(root + QLatin1Char('/') + own.join(QLatin1Char('/')), root,
                                     DurableFolders::Links::refuse);
        }
    }
}

QStringList IngestRunner::ownFolderRoots() const
{
    const Project &project = *m_model.project();
    QStringList candidates{project.copyTo.value_or(project.home.value_or(project.folder))};
    if (project.backupPath)
        candidates.append(*project.backupPath);
    // Only roots that are there on a plugged-in drive. DurableFolders never makes the root
    // itself, so the folder of an unplugged drive is never re-made on the system disk.
    QStringList roots;
    for (const QString &root : std::as_const(candidates))
        if (Volumes::shared().drive(root).mounted && QFileInfo(root).isDir())
            roots.append(root);
    return roots;
}
