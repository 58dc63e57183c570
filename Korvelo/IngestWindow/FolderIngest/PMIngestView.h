#pragma once

#include "Korvelo/IngestModel/IngestModel.h"

#include <QVariantMap>
#include <QWidget>

class IngestModeSwitch;
class PMAfterSection;
class PMBottomBar;
class PMDestinationsSection;
class PMFilesSection;
class PMFoldersSection;
class PMSourcesSection;
class QLabel;

// "Just Ingest": the folder ingest window, one fixed-width dialog over the window's model.
// The mode switch on top; two columns of titled sections (sources and folders; destinations,
// files and metadata, afterwards), inert while a copy runs; the plan's blockers (orange)
// and warnings under them; and the bottom bar. Every control writes one model setting,
// which the model stores and replans; the view keeps only the settings it found when it
// came on screen, which Cancel puts back.
//
// Thread: main thread only.
class PMIngestView : public QWidget
{
    Q_OBJECT

public:
    explicit PMIngestView(IngestModel &model, QWidget *parent = nullptr);

    // Asks for a folder (the open panel unless replaced): the sources' "Add Folder or
    // Drive…" and the destinations' "Choose…".
    IngestModel::FolderChooser chooseFolder;

    IngestModeSwitch *modeSwitch() const { return m_switch; }
    PMSourcesSection *sources() const { return m_sources; }
    PMFoldersSection *folders() const { return m_folders; }
    PMDestinationsSection *destinations() const { return m_destinations; }
    PMFilesSection *files() const { return m_files; }
    PMAfterSection *afterwards() const { return m_after; }
    PMBottomBar *bottomBar() const { return m_bottom; }
    QWidget *columns() const { return m_columns; }
    // The red band over the window; empty while there is no problem.
    QString problemShown() const;
    // The messages listed, blockers first; empty while hidden.
    QStringList messagesShown() const;
    const QVariantMap &settingsSnapshot() const { return m_snapshot; }

signals:
    void newProjectWanted();
    // Close was pressed, or Cancel after putting the settings back.
    void closeWanted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildColumns();
    void refreshRunState();
    void refreshMessages();
    void refreshProblem();
    void cancel();

    IngestModel &m_model;
    QLabel *m_problem;
    IngestModeSwitch *m_switch;
    PMSourcesSection *m_sources;
    PMFoldersSection *m_folders;
    PMDestinationsSection *m_destinations;
    PMFilesSection *m_files;
    PMAfterSection *m_after;
    PMBottomBar *m_bottom;
    QWidget *m_columns;
    QWidget *m_messages;
    QVariantMap m_snapshot;
};
