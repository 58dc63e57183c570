#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/ProjectSheet/WeddingSeasonForm.h"
#include "KorveloCore/Selects/LightroomLink.h"

#include <QWidget>

#include <functional>
#include <optional>

class FolderRow;
class FoldingSection;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The window in which the photographer sets up a wedding season, or edits one: the
// season's name, one row per booked shoot (typed in, or read from a chat assistant's
// wedding list), where projects and backups live. Create Project makes the project
// folder, the backup folder, the project file, a folder per shoot in RAWS and FINALS, the
// register entry and the Lightroom collection sets, never over another project; Save
// renames the folders of shoots whose names changed and writes the project, putting the
// folders back when the project can't be written.
//
// Its opener hosts it in a window-modal sheet and hands in `close`, which ends the sheet,
// and `created`, which hears the season made or saved after the sheet closed. `now` is
// the clock of the default name and of "Add Shoot".
//
// Thread: main thread only.
class WeddingProjectView : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    WeddingProjectView(const std::optional<Project> &editing, std::function<void()> close,
                       std::function<void(const Project &project)> created, Clock now = &QDateTime::currentDateTime,
                       QWidget *parent = nullptr);
    ~WeddingProjectView() override;

    const WeddingSeasonForm &form() const { return m_form; }

    // Asks for a folder with the message; nullopt when cancelled. Runs the folder panel
    // unless replaced (tests).
    std::function<std::optional<QString>(const QString &message)> chooseFolder;
    // Runs an alert and gives the index of the button pressed.
    std::function<int(const Alert &)> alertRunner;
    // Asks Lightroom Classic's side of the link for the season's collection sets.
    std::function<LightroomLink::Written(const Project &)> sendCollections = LightroomLink::sendCollections;

    // A chat assistant's reply, from the drop area or Paste Reply.
    void read(const QString &text);
    // Makes the season from the form; failures land in the error line.
    void create();
    // Saves the edited season; a project file that can't be written lands in the error
    // line with every shoot folder back under its old name.
    void save();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildFillIn();
    QWidget *buildName();
    QWidget *buildShoots();
    QWidget *buildRoot();
    QWidget *buildBackup();
    QWidget *buildWhereItIs();
    QWidget *buildButtonBar();

    // The shoot rows again, after shoots came or went.
    void rebuildShoots();
    QWidget *shootRow(const Project::Shoot &shoot);
    Project::Shoot *shootOf(const QUuid &id);
    // Every derived text, warning and enabled state from the form.
    void refresh();
    void fail(const QString &error);
    void finish(const Project &project);
    std::optional<QString> askForFolder(const QString &message);

    WeddingSeasonForm m_form;
    const std::function<void()> m_close;
    const std::function<void(const Project &)> m_created;
    const Clock m_now;
    // The window that outlives this one, for alerts shown after it closed.
    QWidget *m_owner = nullptr;

    FoldingSection *m_fillIn = nullptr;
    QPushButton *m_copyPrompt = nullptr;
    QLabel *m_problem = nullptr;

    QLineEdit *m_name = nullptr;
    QLabel *m_foldersCaption = nullptr;

    QGroupBox *m_shootsSection = nullptr;
    QWidget *m_shootRows = nullptr;
    QVBoxLayout *m_shootRowsLayout = nullptr;
    QLabel *m_checks = nullptr;
    QLabel *m_sameNames = nullptr;

    FolderRow *m_rootRow = nullptr;
    QLabel *m_rootCreates = nullptr;
    QCheckBox *m_backupOn = nullptr;
    FolderRow *m_backupRow = nullptr;
    QLabel *m_sameDrive = nullptr;
    QLabel *m_oneCopy = nullptr;

    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_action = nullptr;
};
