#include "KorveloCore/Selects/ProjectSelects.h"

namespace ProjectSelects {

QString key(const Project &project)
{
    return Project::standardised(project.root());
}

int batchDepth(const Project &project)
{
    if (project.wedding.value_or(false))
        return 1;
    return project.photographerFirst.value_or(false) ? 3 : 2;
}

Selects::Location location(const std::optional<Project> &project)
{
    if (!project)
        return {};
    Selects::Location location{project->raws(), batchDepth(*project), std::nullopt};
    if (project->folderPlan)
        location.plan = Selects::PlanIn{*project->folderPlan, project->folder};
    return location;
}

std::optional<QString> backupRaws(const Project &project)
{
    if (!project.backupPath)
        return std::nullopt;
    return project.rawsIn(*project.backupPath);
}

std::optional<QString> raws(const std::optional<Project> &project)
{
    return project ? std::optional(project->raws()) : std::nullopt;
}

} // namespace ProjectSelects
