#pragma once

#include "Korvelo/BackupActivity/BackupLog.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "KorveloCore/Projects/Project.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QVBoxLayout;

// The Backup Log: one project's backup log, newest first, with a picker of the known
// projects when there are two or more, shown as a sheet of the main window (560 by 420).
// The log is read afresh whenever the project shown changes; Close (also Return) calls
// the sheet's close action.
//
// Main thread only.
class BackupLogView : public QWidget
{
    Q_OBJECT

public:
    // Shows `current`, else the first project, else the log of backups outside every
    // project. A current project missing from `projects` is still shown.
    BackupLogView(const QList<Project> &projects, const std::optional<Project> &current, Sheet::Close close = {});

    // The project shown, as its cleaned folder path.
    const QString &picked() const { return m_picked; }
    void setPicked(const QString &project);

    // "40 photos, 3 failed": the count, the kind's noun, the failures when there are any.
    static QString countsText(const BackupLog::Entry &entry);

private:
    void addHeader(QVBoxLayout *layout);
    void fillList();

    QList<Project> m_projects;
    QString m_picked;
    QComboBox *m_picker = nullptr;
    QVBoxLayout *m_list = nullptr;
};
