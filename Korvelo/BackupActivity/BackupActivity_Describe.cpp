/*
 * Works out which group a backup job counts for from its target path, size and hash. place turns
 * the target's folder into a project and folder names, and describe picks the kind and label from
 * those. Single jobs and whole lists both go through these two, so a finished job gets the key it
 * was announced under as long as the stored projects stay the same.
 */
#include "Korvelo/BackupActivity/BackupActivity.h"

#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Photos/SelectsFolders.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString dayPrefix = QStringLiteral("Day ");
const QString levelSeparator = QStringLiteral(" \u203A ");

// The folder inside the backup root that holds everything the project's plan copies.
std::optional<QString> topFolder(const Project &project)
{
    // A folder plan decides alone: if it has no parent there is no top folder, whatever
    // rawsAndFinals says.
    if (project.folderPlan)
        return project.folderPlan->parent ? std::optional(FolderPlan::safe(*project.folderPlan->parent)) : std::nullopt;
    return project.rawsAndFinals.value_or(false) ? std::optional(QStringLiteral("RAWS")) : std::nullopt;
}

// Parts "Day 1" and "Canon R5" give "Canon R5" in a one-day project and "Day 1 › Canon R5" in a
// longer one. With "Day 1" alone, the one-day project falls back to its name.
QString label(QStringList parts, const std::optional<Project> &project)
{
    // A one-day project (or a loose folder) says nothing with its only day.
    if ((!project || project->days == 1) && !parts.isEmpty() && parts.first().startsWith(dayPrefix))
        parts.removeFirst();
    if (!parts.isEmpty())
        return parts.join(levelSeparator);
    return project ? project->name : QStringLiteral("Project");
}

// How many leading folder names a photo group's label keeps, counting the day even where label
// drops it afterwards.
qsizetype photoDepth(const BackupActivity::Place &place)
{
    if (!place.project)
        return place.parts.size();
    if (place.project->wedding.value_or(false))
        return 1;
    return place.project->photographerFirst.value_or(false) ? 3 : 2;
}

} // namespace

BackupActivity::Place BackupActivity::place(const QString &folder, const QList<Project> &projects)
{
    for (const Project &project : projects) {
        if (!project.backupPath)
            continue;
        // The closing slash on both sides keeps /b/Gala2 out of /b/Gala and still lets the backup
        // folder itself match, with no parts left. The first project that matches wins.
        const QString root = QDir::cleanPath(*project.backupPath) + u'/';
        if (!(folder + u'/').startsWith(root))
            continue;
        QStringList parts = folder.mid(root.size()).split(u'/', Qt::SkipEmptyParts);
        const std::optional<QString> top = topFolder(project);
        if (top && !parts.isEmpty() && parts.first() == *top)
            parts.removeFirst();
        return {project, parts};
    }
    return {std::nullopt, {QFileInfo(folder).fileName()}};
}

BackupActivity::Description BackupActivity::describe(const BackupJob &job, const Place &place)
{
    const QString project = place.project ? QDir::cleanPath(place.project->folder) : QString();
    // Tested first, so a small job without a hash is a change even inside a Selects folder, and
    // all such changes of a project share one group.
    if (!job.hash && job.size < BackupJob::photoSize)
        return {project, Kind::Changes, QStringLiteral("Ratings and labels")};
    for (qsizetype i = 0; i < place.parts.size(); ++i) {
        if (SelectsFolders::isSelectsFolderName(place.parts[i]))
            return {project, Kind::Selects, label(place.parts.first(i + 1), place.project)};
    }
    // The min keeps the count within the list when the folder is shallower than the depth.
    if (job.hash)
        return {project, Kind::Photos, label(place.parts.first(std::min(photoDepth(place), place.parts.size())), place.project)};
    return {project, Kind::Lightroom, QStringLiteral("Lightroom files in ") + label(place.parts, place.project)};
}

BackupActivity::Description BackupActivity::describe(const BackupJob &job)
{
    return describe(job, place(QFileInfo(QDir::cleanPath(job.target)).path(), ProjectStore::all()));
}

QList<BackupActivity::Description> BackupActivity::describeAll(const QList<BackupJob> &jobs)
{
    if (jobs.isEmpty())
        return {};
    const QList<Project> projects = ProjectStore::all();
    QHash<QString, Place> places;
    // One entry per job, repeats included, since added and dropped count them.
    QList<Description> descriptions;
    descriptions.reserve(jobs.size());
    for (const BackupJob &job : jobs) {
        const QString folder = QFileInfo(QDir::cleanPath(job.target)).path();
        auto found = places.find(folder);
        if (found == places.end())
            found = places.insert(folder, place(folder, projects));
        descriptions.append(describe(job, *found));
    }
    return descriptions;
}
