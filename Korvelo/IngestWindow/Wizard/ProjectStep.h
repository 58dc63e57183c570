#pragma once

#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Projects/Project.h"

#include <QWidget>

class ElidedLabel;
class IngestModel;
class QLabel;
class QPushButton;
class QToolButton;

// Step 1 of the wizard: the project the cards go into, where it and its backup live and
// how its folders are laid out, with a menu to switch to another project, make a new one
// or ingest without a project.
//
// Thread: main thread.
class ProjectStep : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectStep(IngestModel &model, QWidget *parent = nullptr);

    QToolButton *changeMenu() const { return m_change; }

signals:
    void newProjectWanted();

private:
    void refresh();
    void fillMenu();
    // "Change…" in the folders row: the Folder Organiser on the project's plan.
    void changeFolders();
    void usePlan(Project project, const FolderPlan &plan);
    QWidget *placeRow(QLabel *&icon, ElidedLabel *&text);

    IngestModel &m_model;
    QLabel *m_name = nullptr;
    QLabel *m_dates = nullptr;
    QToolButton *m_change = nullptr;
    QLabel *m_folderIcon = nullptr;
    ElidedLabel *m_folder = nullptr;
    QWidget *m_foldersRow = nullptr;
    ElidedLabel *m_folders = nullptr;
    QPushButton *m_changeFolders = nullptr;
    QWidget *m_backupRow = nullptr;
    QLabel *m_backupIcon = nullptr;
    ElidedLabel *m_backup = nullptr;
    QLabel *m_noBackup = nullptr;
};
