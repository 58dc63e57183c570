#pragma once

#include <QWidget>

class IngestModel;
class QPushButton;

// "Just Ingest" | "Project Ingest": moves the model between the folder ingest and the
// project wizard. Choosing a project ingest with no project at all asks for a new one
// instead of switching. Unusable while a copy runs.
//
// Thread: main thread.
class IngestModeSwitch : public QWidget
{
    Q_OBJECT

public:
    explicit IngestModeSwitch(IngestModel &model, QWidget *parent = nullptr);

    QPushButton *justIngest() const { return m_just; }
    QPushButton *projectIngest() const { return m_project; }

signals:
    // No project exists to switch to: the host shows its New Project sheet.
    void newProjectWanted();

private:
    void refresh();
    void chooseProjectIngest();

    IngestModel &m_model;
    QPushButton *m_just = nullptr;
    QPushButton *m_project = nullptr;
};
