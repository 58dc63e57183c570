/*
 * Shows the model's project and lets the user switch it or change its folder plan. The constructor
 * builds every row once; refresh() then fills or hides them whenever the model reports another
 * project. The menu is filled only as it opens, and a choice in it goes to the model, from where
 * it comes back through refresh(). A changed plan goes from the organiser sheet through usePlan()
 * into the project store and only then into the model.
 */
#include "Korvelo/IngestWindow/Wizard/ProjectStep.h"

#include "Korvelo/Common/Text/PlaceText.h"
#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/FolderOrganiser/Sheet/FolderOnWheels.h"
#include "Korvelo/FolderOrganiser/Sheet/FolderOrganiserSheet.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Drives/DriveIcon.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "Korvelo/ProjectSheet/NewProjectForm.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace {

// "Work SSD › Jobs › 2025-05-10 Expo": the place of the folder's parent and its own name.
QString placeOfFolder(const QString &folder)
{
    // For "/Jobs/Expo" path() gives "/Jobs" and fileName() gives "Expo". A folder path ending in a
    // slash would leave the last part empty.
    const QFileInfo info(folder);
    return placeText(info.path()) + QStringLiteral(" › ") + info.fileName();
}

QString menuLabel(const Project &project)
{
    return project.name + QStringLiteral(" — ") + project.datesText();
}

} // namespace

ProjectStep::ProjectStep(IngestModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_name = new QLabel;
    m_name->setTextFormat(Qt::PlainText);
    m_name->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600"));
    m_name->setAccessibleName(QStringLiteral("Project name"));
    m_dates = new QLabel;
    m_dates->setStyleSheet(IngestTones::style(IngestTones::Tone::secondary));
    m_change = new QToolButton;
    m_change->setText(QStringLiteral("Change"));
    m_change->setAccessibleName(QStringLiteral("Change"));
    // A press opens the menu straight away, and aboutToShow comes before it is drawn, so
    // fillMenu() has the entries in place by then.
    m_change->setPopupMode(QToolButton::InstantPopup);
    m_change->setMenu(new QMenu(m_change));
    connect(m_change->menu(), &QMenu::aboutToShow, this, &ProjectStep::fillMenu);
    header->addWidget(m_name);
    header->addWidget(m_dates);
    header->addStretch();
    header->addWidget(m_change);
    layout->addLayout(header);

    // placeRow() sets both pointers, so the label can be named only after this call.
    layout->addWidget(placeRow(m_folderIcon, m_folder));
    m_folder->setAccessibleName(QStringLiteral("Project place"));

    // The row is a widget of its own so that refresh() can hide the icon, the text and the button
    // together for a project without a folder plan.
    m_foldersRow = new QWidget;
    auto *folders = new QHBoxLayout(m_foldersRow);
    folders->setContentsMargins(0, 0, 0, 0);
    folders->addWidget(new FolderOnWheels(15));
    m_folders = new ElidedLabel(Qt::ElideRight);
    m_folders->setStyleSheet(IngestTones::style(IngestTones::Tone::secondary));
    m_folders->setAccessibleName(QStringLiteral("Project folders"));
    folders->addWidget(m_folders, 1);
    m_changeFolders = new QPushButton(QStringLiteral("Change\u2026"));
    m_changeFolders->setAccessibleName(QStringLiteral("Change Folders"));
    m_changeFolders->setToolTip(
        QStringLiteral("Changes apply to cards from now on. Photos already in the project are never moved."));
    connect(m_changeFolders, &QPushButton::clicked, this, &ProjectStep::changeFolders);
    folders->addWidget(m_changeFolders);
    layout->addWidget(m_foldersRow);

    m_backupRow = placeRow(m_backupIcon, m_backup);
    m_backup->setAccessibleName(QStringLiteral("Backup place"));
    layout->addWidget(m_backupRow);
    // Takes turns with m_backupRow: refresh() shows one of the two, depending on whether the
    // project has a backup path.
    m_noBackup = new QLabel(QStringLiteral("⚠ No backup for this project"));
    m_noBackup->setTextFormat(Qt::PlainText);
    m_noBackup->setStyleSheet(IngestTones::style(IngestTones::Tone::orange));
    m_noBackup->setAccessibleName(QStringLiteral("No backup for this project"));
    layout->addWidget(m_noBackup);

    connect(&m_model, &IngestModel::projectChanged, this, &ProjectStep::refresh);
    refresh();
}

// The organiser works on the project's own plan; a plan it hands back is saved in the
// project first, so the ingest never follows folders the project file doesn't hold.
void ProjectStep::changeFolders()
{
    // The button's row is hidden without a plan, but the plan is dereferenced later, so both
    // conditions are checked here as well.
    const IngestModel::MaybeProject &current = m_model.project();
    if (!current || !current->folderPlan)
        return;
    // A copy, because the sheet stays open after this method returns and the model may hold
    // another project by then. The plan is saved to the project the sheet was opened on.
    const Project project = *current;
    // The sheet gets the folder's own name, which may differ from the project's name, and the
    // place of its parent: for "/Jobs/Expo" the name is "Expo" and the place is that of "/Jobs".
    FolderOrganiserSheet::Project facts{
        .name = QFileInfo(project.folder).fileName(),
        .mainPlace = placeText(QFileInfo(project.folder).absolutePath()),
        .backupPlace = std::nullopt,
        .days = int(project.days),
        .plan = project.folderPlan,
    };
    if (project.backupPath)
        facts.backupPlace = placeText(QFileInfo(*project.backupPath).absolutePath());
    auto *sheet = new FolderOrganiserSheet(
        facts, [this, project](const FolderPlan &plan) { usePlan(project, plan); }, {}, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// `project` is taken by value, so the new plan touches neither the model nor the sheet's copy
// until the store has accepted it.
void ProjectStep::usePlan(Project project, const FolderPlan &plan)
{
    project.folderPlan = plan;
    try {
        ProjectStore::update(project);
    } catch (const Project::Failure &failure) {
        QMessageBox::warning(window(), QStringLiteral("The project's folders weren't changed"),
                             QString::fromUtf8(failure.what()));
        // The model keeps the old plan, so the screen and the project file still agree after a
        // failed save.
        return;
    }
    m_model.setProject(project);
}

// Makes an icon and a text in one row and hands both back through the reference parameters, which
// are the members that refresh() fills later. The row has no parent until the caller adds it to a
// layout.
QWidget *ProjectStep::placeRow(QLabel *&icon, ElidedLabel *&text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    icon = new QLabel;
    // Cut in the middle, so the start of the place and the folder's own name at the end both stay
    // readable.
    text = new ElidedLabel(Qt::ElideMiddle);
    text->setStyleSheet(IngestTones::style(IngestTones::Tone::secondary));
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    return row;
}

void ProjectStep::refresh()
{
    const auto &project = m_model.project();
    // Without a project the whole step disappears; the old texts stay in the labels unseen until
    // the next project overwrites them.
    setVisible(project.has_value());
    if (!project)
        return;
    // The icons are drawn for the screen's pixel ratio, so they stay sharp on a high-density
    // display.
    const qreal ratio = devicePixelRatioF();
    m_name->setText(ShownText::visible(project->name));
    m_dates->setText(project->datesText());
    m_folderIcon->setPixmap(DriveIcon::pixmap(project->folder, 18, false, ratio));
    m_folder->setFullText(placeOfFolder(project->folder));
    // The text is set only when there is a plan to sum up; otherwise the row is hidden and its old
    // text doesn't matter.
    m_foldersRow->setVisible(project->folderPlan.has_value());
    if (project->folderPlan)
        m_folders->setFullText(QStringLiteral("Folders: ") + NewProjectForm::summary(*project->folderPlan));
    m_backupRow->setVisible(project->backupPath.has_value());
    m_noBackup->setVisible(!project->backupPath);
    if (project->backupPath) {
        m_backupIcon->setPixmap(DriveIcon::pixmap(*project->backupPath, 18, false, ratio));
        m_backup->setFullText(QStringLiteral("Backup: ") + placeOfFolder(*project->backupPath));
    }
}

// Read from the register each time it opens, so projects made or removed elsewhere show.
void ProjectStep::fillMenu()
{
    QMenu *menu = m_change->menu();
    // Without this the entries would pile up with each opening.
    menu->clear();
    const auto &current = m_model.project();
    for (const Project &project : ProjectStore::all()) {
        // Projects are told apart by folder and not by name, so another project with the same name
        // is still offered.
        if (current && project.folder == current->folder)
            continue;
        // The project is captured by value, since the list it came from is gone by the time an
        // entry is chosen.
        menu->addAction(ShownText::visible(menuLabel(project)), this, [this, project] {
            m_model.setProject(project);
            ProjectStore::setCurrent(project);
        });
    }
    menu->addSeparator();
    // Passed on as this step's own signal; the wizard view opens the sheet.
    menu->addAction(QStringLiteral("New Project…"), this, &ProjectStep::newProjectWanted);
    menu->addAction(QStringLiteral("Ingest without a project…"), this, [this] {
        m_model.setClassic(true);
        m_model.replan();
    });
}
