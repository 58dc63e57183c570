#include "Korvelo/FolderOrganiser/Sheet/FolderOrganiserSheet.h"

#include "Korvelo/Common/Windows/WindowPlacement.h"
#include "Korvelo/FolderOrganiser/Sheet/BuildView.h"
#include "Korvelo/FolderOrganiser/Sheet/OrganiserView.h"
#include "Korvelo/FolderOrganiser/Tree.h"

#include <QVBoxLayout>

#include <algorithm>

FolderOrganiserSheet::FolderOrganiserSheet(const Project &project, std::function<void(const FolderPlan &)> onUse,
                                           std::function<void()> onCancel, QWidget *parent, Defaults &settings)
    : QDialog(parent)
    , m_organiser(settings)
    , m_onCancel(std::move(onCancel))
{
    setWindowTitle(QStringLiteral("Set Up Folders"));
    setAccessibleName(QStringLiteral("Folder Organiser"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(smallestSize);
    resize(WindowPlacement::fittedSize(*this, preferredSize));

    m_organiser.onUse = [this, onUse = std::move(onUse)](const FolderPlan &plan) {
        if (onUse)
            onUse(plan);
        accept();
    };
    m_organiser.onCancel = [this] { reject(); };
    prepare(project);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new OrganiserView(m_organiser, settings, this);
    layout->addWidget(m_view);
}

void FolderOrganiserSheet::reject()
{
    if (m_onCancel)
        m_onCancel();
    QDialog::reject();
}

// The organiser starts from last time's or the recommended answers; the project's own
// facts (and plan, when it has one) then take their place.
void FolderOrganiserSheet::prepare(const Project &project)
{
    FO::Tree::projectName() = project.name.isEmpty() ? std::nullopt : std::optional(project.name);
    FO::Organiser &o = m_organiser;
    o.inProject = true;
    o.projectHasBackup = project.backupPlace.has_value();
    o.setMainPlace(project.mainPlace);
    o.setBackupPlace(project.backupPlace.value_or(QString()));

    const int days = std::max(project.days, 1);
    const auto noBackup = FO::Setup::BackupMode::none;
    FO::Setup answers = o.setup();
    answers.days = days;
    answers.backupMode = o.projectHasBackup ? FO::Setup::BackupMode::after : noBackup;
    o.setSetup(answers);
    if (!project.plan)
        return;

    FO::Setup fromPlan = FO::Setup::fromPlan(*project.plan);
    fromPlan.days = days;
    if (!o.projectHasBackup)
        fromPlan.backupMode = noBackup;
    o.setSetup(fromPlan);
    o.setBuildFrom(QStringLiteral("This project's folders"));
    o.setFromGuide(fromPlan);
    o.setBuildStep(BuildView::stepOf(o, QStringLiteral("path")));
    o.setCurrentKey(QStringLiteral("path"));
    o.setMode(FO::Organiser::Mode::build);
}
