#include "KorveloCore/Projects/ProjectExports.h"

#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Support/FileName.h"

#include <QDir>

std::optional<QString> ProjectExports::folderFor(const QString &photoPath)
{
    const std::optional<Project> project = Project::containing(FileName::folder(photoPath));
    if (!project || project->rawsAndFinals != true)
        return std::nullopt;
    const QDir folder(project->folder);
    const QString rawRoot = !project->folderPlan ? folder.filePath(QStringLiteral("RAWS"))
                            : project->folderPlan->parent ? folder.filePath(FolderPlan::safe(*project->folderPlan->parent))
                                                          : project->folder;
    const QString root = QDir::cleanPath(rawRoot) + QLatin1Char('/');
    if (!QDir::cleanPath(photoPath).startsWith(root))
        return std::nullopt;
    return folder.filePath(QStringLiteral("FINALS/Exports"));
}
