#include "Korvelo/ProjectSheet/FolderOrganiserOpener.h"

#include "Korvelo/Common/Text/PlaceText.h"
#include "Korvelo/FolderOrganiser/Sheet/FolderOrganiserSheet.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"

namespace FolderOrganiserOpener {

void offer(NewProjectView &view, Defaults &settings)
{
    view.openOrganiser = [&view, &settings] {
        const NewProjectForm &form = view.form();
        FolderOrganiserSheet::Project project{
            .name = form.autoName(),
            .mainPlace = form.root ? placeText(*form.root) : QStringLiteral("Where projects live"),
            .backupPlace = std::nullopt,
            .days = int(form.days),
            .plan = form.folderPlan,
        };
        if (form.backupOn)
            project.backupPlace = form.backupRoot ? placeText(*form.backupRoot)
                                                  : QStringLiteral("Backup folder not chosen yet");
        auto *sheet = new FolderOrganiserSheet(
            project, [&view](const FolderPlan &plan) { view.setFolderPlan(plan); }, {}, &view, settings);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    };
    // The folders section shows "Set Up Folders…" from its next redraw on: redraw now.
    view.setFolderPlan(view.form().folderPlan);
}

} // namespace FolderOrganiserOpener
