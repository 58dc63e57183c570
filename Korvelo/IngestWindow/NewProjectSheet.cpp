#include "Korvelo/IngestWindow/NewProjectSheet.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"

void NewProjectSheet::open(QWidget *parent, IngestModel &model)
{
    NewProjectView *sheet = NewProjectView::present(NewProjectForm::fromSettings(), QSize(560, 560), parent);
    QObject::connect(sheet, &NewProjectView::created, &model, [&model](const Project &project) { model.setProject(project); });
}
