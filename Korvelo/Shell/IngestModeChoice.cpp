/*
 * Changes an ingest model's mode and project through a chain of early returns, in which the first
 * rule that applies decides. A switch to classic mode or to a newly chosen project ends in a
 * replan; the returns for a running ingest and for an unchanged project leave the plan as it is.
 */
#include "Korvelo/Shell/IngestModeChoice.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QDir>

namespace {

bool sameFolder(const Project &a, const Project &b)
{
    // Compared as text after cleaning: "/a/b/" and "/a/./b" count as the same folder, a symbolic
    // link to it does not.
    return QDir::cleanPath(a.folder) == QDir::cleanPath(b.folder);
}

// A shown window in project mode follows the main window to another project.
void followProjectHere(IngestModel &model, const std::optional<Project> &here)
{
    if (model.classic() || !here)
        return;
    if (model.project() && sameFolder(*model.project(), *here))
        return;
    ProjectStore::setCurrent(here);
    model.setProject(here);
}

void useClassic(IngestModel &model)
{
    model.setClassic(true);
    model.replan();
}

} // namespace

namespace IngestModeChoice {

void apply(IngestModel &model, const IngestRequest &request, bool wasVisible,
           const std::function<std::optional<Project>()> &projectHere)
{
    if (model.isRunning())
        return;
    // With keepMode set but the window out of sight before, there is no mode on show to keep, and
    // the choice goes on below.
    if (request.keepMode && wasVisible) {
        if (!model.classic())
            followProjectHere(model, projectHere());
        return;
    }
    if (request.quick)
        return useClassic(model);
    std::optional<Project> project = request.project;
    if (!project)
        project = projectHere();
    if (!project)
        project = ProjectStore::onNow();
    if (!project)
        return useClassic(model);
    ProjectStore::setCurrent(project);
    if (model.project() && model.project()->folder == project->folder && !model.classic())
        return;
    model.setProject(project);
    model.setClassic(false);
    model.replan();
}

} // namespace IngestModeChoice
