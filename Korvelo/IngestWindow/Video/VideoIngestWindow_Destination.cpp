/*
 * Builds and refreshes the part of the window that says where the clips go: a project picked from
 * a menu, or a copy folder with an optional backup. projectRows() and folderRows() create the
 * widgets and keep them in members, so both must have run before refreshDestination() reads those
 * members. Clicks write their choice to the model and leave the labels alone. refreshDestination()
 * then brings texts, visibility and enabled states in line with the model.
 */
#include "Korvelo/IngestWindow/Video/VideoIngestWindow.h"

#include "Korvelo/IngestWindow/Drives/DestinationChoice.h"
#include "Korvelo/Common/Text/PlaceText.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The fixed width lines up the controls of the Project, Copy to and Backup rows, which sit in
// separate layouts.
QLabel *rowLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFixedWidth(90);
    return label;
}

QLabel *secondaryLine(const QString &text = {})
{
    auto *line = new QLabel(text);
    line->setForegroundRole(QPalette::PlaceholderText);
    return line;
}

// Used for both the menu entries and the menu button, so the button repeats the text of the entry
// that was picked.
QString projectTitle(const Project &project)
{
    return project.name + QString::fromUtf8(" \u2014 ") + project.datesText();
}

// Without a folder, an optional place reads "None" and a required one "Not set", both in the
// placeholder colour. `none` may be null, as folderRow() leaves it for a required folder.
void showPlace(QLabel *place, QPushButton *none, const std::optional<QString> &folder, bool optional)
{
    place->setText(folder ? placeText(*folder) : optional ? QStringLiteral("None") : QStringLiteral("Not set"));
    place->setForegroundRole(folder ? QPalette::WindowText : QPalette::PlaceholderText);
    // An empty string clears the tooltip left over from an earlier folder.
    place->setToolTip(folder.value_or(QString()));
    if (none)
        none->setVisible(optional && folder.has_value());
}

} // namespace

QWidget *VideoIngestWindow::projectRows()
{
    m_projectRows = new QWidget;
    auto *column = new QVBoxLayout(m_projectRows);
    column->setContentsMargins(0, 0, 0, 0);
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(rowLabel(QStringLiteral("Project")));
    m_projectMenu = new QPushButton;
    m_projectMenu->setAccessibleName(QStringLiteral("Project"));
    auto *menu = new QMenu(m_projectMenu);
    // The menu is filled each time it is about to open, so it lists the projects the store holds
    // at that moment.
    connect(menu, &QMenu::aboutToShow, this, &VideoIngestWindow::fillProjectMenu);
    m_projectMenu->setMenu(menu);
    m_newProject = new QPushButton(QString::fromUtf8("New Project\u2026"));
    connect(m_newProject, &QPushButton::clicked, this, &VideoIngestWindow::newProject);
    row->addWidget(m_projectMenu);
    row->addWidget(m_newProject);
    row->addStretch();
    column->addWidget(line);
    m_projectLine = secondaryLine();
    column->addWidget(m_projectLine);
    return m_projectRows;
}

void VideoIngestWindow::fillProjectMenu()
{
    QMenu *menu = m_projectMenu->menu();
    // Without clearing, each opening would append the whole list again.
    menu->clear();
    const QList<Project> projects = ProjectStore::all();
    // Each action captures its own copy of the project, because the local list is gone by the time
    // an entry is clicked.
    for (const Project &project : projects)
        menu->addAction(projectTitle(project), this, [this, project] { m_model.setProject(project); });
    if (!projects.isEmpty())
        menu->addSeparator();
    menu->addAction(QString::fromUtf8("New Project\u2026"), this, &VideoIngestWindow::newProject);
}

void VideoIngestWindow::newProject()
{
    NewProjectForm form = NewProjectForm::fromSettings();
    // Set after loading the settings, so the sheet opens with video on whatever they hold.
    form.video = true;
    NewProjectView *sheet = NewProjectView::present(form, QSize(560, 620), window());
    connect(sheet, &NewProjectView::created, this, [this](const Project &project) {
        // The project goes in before the mode, so project mode is not entered with an earlier
        // project, or none, still in place. The menu entries set the project alone, as their menu
        // shows only in project mode.
        m_model.setProject(project);
        m_model.setProjectMode(true);
    });
}

QWidget *VideoIngestWindow::folderRows()
{
    m_folderRows = new QWidget;
    auto *column = new QVBoxLayout(m_folderRows);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(folderRow(QStringLiteral("Copy to"), false, m_destination, m_destinationNone,
                                [this](const std::optional<QString> &folder) { m_model.setDestination(folder); }));
    column->addWidget(folderRow(QStringLiteral("Backup"), true, m_backup, m_backupNone,
                                [this](const std::optional<QString> &folder) { m_model.setBackup(folder); }));
    column->addWidget(secondaryLine(QString::fromUtf8("Into the folder \u203a Video \u203a date \u203a videographer \u203a A-Cam \u203a A001")));
    return m_folderRows;
}

// `place` and `none` are out parameters that receive the new widgets. `chosen` is copied into the
// click handlers, so the caller may pass a temporary.
QWidget *VideoIngestWindow::folderRow(const QString &label, bool optional, QLabel *&place, QPushButton *&none,
                                      const std::function<void(const std::optional<QString> &)> &chosen)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(rowLabel(label));
    place = new QLabel;
    place->setAccessibleName(label);
    row->addWidget(place);
    row->addStretch();
    auto *choose = new QPushButton(QString::fromUtf8("Choose\u2026"));
    choose->setAccessibleName(QString::fromUtf8("Choose\u2026 ") + label);
    // A cancelled chooser yields no folder, which skips the confirmation. In that case, and when
    // confirm() returns false, `chosen` is not called and the model keeps its folder.
    connect(choose, &QPushButton::clicked, this, [this, label, chosen] {
        // Marked as chosen: the run writes into this very folder or nowhere.
        if (const auto folder = chooseFolder(label); folder && DestinationChoice::confirm(window(), *folder))
            chosen(folder);
    });
    row->addWidget(choose);
    // Null tells showPlace() that this row has no None button to show or hide.
    none = nullptr;
    if (optional) {
        none = new QPushButton(QStringLiteral("None"));
        none->setAccessibleName(QStringLiteral("No ") + label.toLower());
        connect(none, &QPushButton::clicked, this, [chosen] { chosen(std::nullopt); });
        row->addWidget(none);
    }
    return line;
}

void VideoIngestWindow::refreshDestination()
{
    const bool running = m_model.running();
    const bool projectMode = m_model.projectMode();
    // Checking a button from code makes the group emit its toggle signals, just as a click would.
    // Blocking them keeps a refresh from being taken for a choice by the user.
    const QSignalBlocker showingModel(m_mode);
    // Id 1 stands for project mode and id 0 for folder mode. The group must hold buttons under
    // both ids, since button() returns null for an unknown one.
    m_mode->button(projectMode ? 1 : 0)->setChecked(true);
    for (QAbstractButton *segment : m_mode->buttons())
        segment->setEnabled(!running);
    m_projectRows->setVisible(projectMode);
    m_folderRows->setVisible(!projectMode);
    m_folderRows->setEnabled(!running);

    const std::optional<Project> &project = m_model.project();
    m_projectMenu->setText(project ? projectTitle(*project) : QStringLiteral("Choose a project"));
    // The two buttons are disabled one by one instead of the whole project block, so the line
    // below them is not greyed during a run.
    m_projectMenu->setEnabled(!running);
    m_newProject->setEnabled(!running);
    m_projectLine->setVisible(project.has_value());
    // A project folder ending in "Spring" gives "Into Spring › Video › Day" and so on, followed by
    // a note on whether the project has a backup.
    if (project)
        m_projectLine->setText(QStringLiteral("Into ") + QFileInfo(project->folder).fileName()
                               + QString::fromUtf8(" \u203a Video \u203a Day \u203a videographer \u203a A-Cam \u203a A001")
                               + (project->backupPath ? QStringLiteral(", and its backup")
                                                      : QStringLiteral(" (no backup set for this project)")));
    showPlace(m_destination, m_destinationNone, m_model.destination(), false);
    showPlace(m_backup, m_backupNone, m_model.backup(), true);
}
