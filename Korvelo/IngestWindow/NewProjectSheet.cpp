#include "Korvelo/IngestWindow/NewProjectSheet.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"

void NewProjectSheet::open(QWidget *parent, IngestModel &model)
{
    auto *sheet = new NewProjectView(NewProjectForm::fromSettings(), {}, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->resize(560, 560);
    QObject::connect(sheet, &NewProjectView::created, &model, [&model](const Project &project) { model.setProject(project); });
    sheet->open();
}
