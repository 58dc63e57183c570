#pragma once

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
    QWidget *placeRow(QLabel *&icon, ElidedLabel *&text);

    IngestModel &m_model;
    QLabel *m_name = nullptr;
    QLabel *m_dates = nullptr;
    QToolButton *m_change = nullptr;
    QLabel *m_folderIcon = nullptr;
    ElidedLabel *m_folder = nullptr;
    QWidget *m_foldersRow = nullptr;
    ElidedLabel *m_folders = nullptr;
    QWidget *m_backupRow = nullptr;
    QLabel *m_backupIcon = nullptr;
    ElidedLabel *m_backup = nullptr;
    QLabel *m_noBackup = nullptr;
};
