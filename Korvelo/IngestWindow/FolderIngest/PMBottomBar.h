#pragma once

#include "Korvelo/IngestWindow/Shared/IngestLogWindow.h"

#include <QWidget>

#include <functional>

class IngestModel;
class JobPopover;
class QLabel;
class QPushButton;
class QToolButton;
class SnapshotMenu;
class VariablesList;

// The bar under the folder ingest window's columns, the only place a run starts or stops:
// Preset-Snapshots of the window's settings, code replacements, the variables and job
// buttons, the "Project" menu, the summary line, "Show Log", and the buttons of the
// model's state: Close, Cancel and Ingest; Stop while copying; Open Copied Photos and
// Done afterwards.
//
// Thread: main thread only.
class PMBottomBar : public QWidget
{
    Q_OBJECT

public:
    explicit PMBottomBar(IngestModel &model, QWidget *parent = nullptr);

    // Opens the Code Replacements panel; set by the host, and while unset the button does
    // nothing.
    std::function<void()> openCodeReplacements;

    SnapshotMenu *snapshots() const { return m_snapshots; }
    QToolButton *projectMenu() const { return m_project; }
    QPushButton *variablesButton() const { return m_variables; }
    QPushButton *jobButton() const { return m_job; }
    VariablesList *variablesList() const { return m_variablesList; }
    JobPopover *jobPopover() const { return m_jobPopover; }
    QPushButton *button(const QString &text) const;
    QString summary() const;
    // The window "Show Log" shows the log in.
    const IngestLogWindow &logWindow() const { return m_logWindow; }

    // Applies the snapshot saved under `name`; one that is missing or holds no
    // dictionary changes nothing.
    void applySnapshot(const QString &name);
    void saveSnapshot(const QString &name);

signals:
    void closeWanted();
    void cancelWanted();
    void newProjectWanted();

private:
    void refresh();
    void refreshSummary();
    void fillProjectMenu();

    IngestModel &m_model;
    SnapshotMenu *m_snapshots;
    QToolButton *m_project;
    QPushButton *m_variables;
    QPushButton *m_job;
    VariablesList *m_variablesList;
    JobPopover *m_jobPopover;
    QLabel *m_summary;
    QPushButton *m_log;
    QPushButton *m_openCopied;
    QPushButton *m_ingestVideo;
    QPushButton *m_done;
    QPushButton *m_stop;
    QPushButton *m_close;
    QPushButton *m_cancel;
    QPushButton *m_ingest;
    IngestLogWindow m_logWindow;
};
