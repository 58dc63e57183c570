#include "Korvelo/IngestWindow/Shared/IngestModeSwitch.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

IngestModeSwitch::IngestModeSwitch(IngestModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setAccessibleName(QStringLiteral("Ingest mode"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *group = new QButtonGroup(this);
    for (QPushButton *&segment : {std::ref(m_just), std::ref(m_project)}) {
        segment = new QPushButton;
        segment->setCheckable(true);
        group->addButton(segment);
        layout->addWidget(segment);
    }
    m_just->setText(QStringLiteral("Just Ingest"));
    m_project->setText(QStringLiteral("Project Ingest"));
    m_just->setAccessibleName(m_just->text());
    m_project->setAccessibleName(m_project->text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // On `toggled`, not `clicked`: a screen reader's toggle action checks a segment without
    // clicking it. `refresh` checks the segment of the mode in force, which changes nothing.
    connect(m_just, &QPushButton::toggled, this, [this](bool checked) {
        if (!checked || !m_model.projectMode())
            return;
        m_model.setClassic(true);
        m_model.replan();
    });
    connect(m_project, &QPushButton::toggled, this, [this](bool checked) {
        if (checked && !m_model.projectMode())
            chooseProjectIngest();
    });
    for (auto changed : {&IngestModel::projectChanged, &IngestModel::classicChanged, &IngestModel::runningChanged})
        connect(&m_model, changed, this, &IngestModeSwitch::refresh);
    refresh();
}

void IngestModeSwitch::refresh()
{
    const bool project = m_model.projectMode();
    m_just->setChecked(!project);
    m_project->setChecked(project);
    setEnabled(!m_model.isRunning());
}

void IngestModeSwitch::chooseProjectIngest()
{
    if (!m_model.project()) {
        std::optional<Project> chosen = ProjectStore::current();
        if (!chosen) {
            const QList<Project> all = ProjectStore::all();
            if (!all.isEmpty())
                chosen = all.first();
        }
        m_model.setProject(chosen);
    }
    if (!m_model.project()) {
        refresh(); // the switch stays where the layout is
        emit newProjectWanted();
        return;
    }
    m_model.setClassic(false);
    m_model.replan();
}
