#include "Korvelo/IngestWindow/Shared/NewProjectSheet.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/ProjectSheet/FolderOrganiserOpener.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"

void NewProjectSheet::open(QWidget *parent, IngestModel &model)
{
    NewProjectView *sheet = NewProjectView::present(NewProjectForm::fromSettings(), QSize(560, 560), parent);
    FolderOrganiserOpener::offer(*sheet);
    // The photographer made the project to ingest into it: the plain layout, left for a
    // plain ingest earlier, gives way to the project's.
    QObject::connect(sheet, &NewProjectView::created, &model, [&model](const Project &project) {
        model.setProject(project);
        model.setClassic(false);
    });
}
