#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ProjectSheet/NewProjectForm.h"
#include "KorveloCore/Selects/LightroomLink.h"

#include <QWidget>

#include <functional>
#include <optional>

class BriefImportSection;
class DeliveryTree;
class FoldingSection;
class FolderRow;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

// The sheet in which the user creates a project (a photo event, or a video job) or edits
// one: name, first day (guessed from the cards in the readers), days, the dated folder
// name, where projects and backups live, the delivery collections or sorting folders,
// fillable from a chat assistant's reply to the brief prompt. Create makes the folders,
// the project file, the register entry and the collections job, in that order, never
// over another project; Save updates an edited one.
//
// Its opener builds it with the starting values (NewProjectForm::fromSettings() and its
// own), shows it as a sheet (present) and hears `created`. Its close action ends the
// sheet after creating or saving and on Cancel.
//
// Thread: main thread only.
class NewProjectView : public QWidget
{
    Q_OBJECT

public:
    // Both off when value-initialised (`{}`).
    struct Opening
    {
        bool briefOpen;            // unfold the brief section when shown
        bool collectionsStartOpen; // unfold the delivery section when shown
    };

    // `close` ends the sheet holding the view; unset, Cancel and Create end nothing.
    explicit NewProjectView(NewProjectForm form, Opening opening = {}, Sheet::Close close = {});
    ~NewProjectView() override;
    // The view as a sheet of `window` at `size` ("New Project", or "Edit Project" for a
    // form that edits), open until it closes itself, then deleted.
    static NewProjectView *present(NewProjectForm form, QSize size, QWidget *window);

    const NewProjectForm &form() const { return m_form; }

    // Asks for a folder with the message; nullopt when cancelled. Runs the folder panel
    // unless replaced (tests).
    std::function<std::optional<QString>(const QString &message)> chooseFolder;
    // Runs an alert and gives the index of the button pressed.
    std::function<int(const Alert &)> alertRunner;
    // Asks Lightroom Classic's side of the link for the project's delivery collections;
    // nothing happens while it is unset. A job that couldn't be placed is reported after
    // the sheet closes.
    std::function<LightroomLink::Written(const Project &)> sendCollections = LightroomLink::sendCollections;
    // Opens the Folder Organiser, which answers through setFolderPlan(); while unset the
    // Folders section offers no organiser.
    std::function<void()> openOrganiser;

    // What the brief section hands in: keeps the reply and fills the form from it.
    void applyReply(const BriefImport::Reply &reply);
    // The Folder Organiser's answer; nullopt for the usual folders.
    void setFolderPlan(const std::optional<FolderPlan> &plan);

    // The Create Project button: asks for what is missing, then creates.
    void createAskingForWhatsMissing();
    // Makes the project from the form; failures land in the error line.
    void create();
    // The Save button of an edit.
    void save();

signals:
    // The project created or saved, after the sheet closed.
    void created(const Project &project);
    // The lookup of the cards' shoot day came back (and was applied if still wanted).
    void cardsLooked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildBrief();
    QWidget *buildBasics();
    QWidget *buildFolders();
    QWidget *buildDelivery();
    QWidget *buildWhereItIs();
    QWidget *buildRoot();
    QWidget *buildCatalogue();
    QWidget *buildBackup();
    QWidget *buildButtonBar();
    void connectInputs();

    // Puts the form's values into the controls (after a change from outside them).
    void showInputs();
    // Brings every derived text, hint and visibility up to date.
    void refresh();
    void refreshBasics();
    void refreshSections();
    void refreshButtonBar();
    void refreshReplyParts();

    void lookForShootDate();
    std::optional<QString> askForFolder(const QString &message);
    bool askForBackup();
    void fail(const QString &error);
    void askForCollections(const Project &project);
    bool wantsCatalogue() const;
    // The project's catalogue: the one already at its place, else a new one. Throws
    // LightroomCatalog::Failure.
    QString catalogueFor(const QString &name, const QString &projectFolder) const;
    void finish(const Project &project);

    NewProjectForm m_form;
    const Opening m_opening;
    const Sheet::Close m_close;

    BriefImportSection *m_brief = nullptr;

    QLabel *m_foldersCaption = nullptr;
    QDateEdit *m_firstDay = nullptr;
    QSpinBox *m_days = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameHint = nullptr;
    QWidget *m_dateRow = nullptr;
    QCheckBox *m_addDate = nullptr;
    QComboBox *m_dateStyle = nullptr;
    QLabel *m_projectLine = nullptr;
    QLabel *m_folderLine = nullptr;
    QLabel *m_datedWarning = nullptr;

    QGroupBox *m_folders = nullptr;
    QLabel *m_planTitle = nullptr;
    QLabel *m_planSummary = nullptr;
    QPushButton *m_usualFolders = nullptr;
    QPushButton *m_organise = nullptr;

    FoldingSection *m_delivery = nullptr;
    // The delivery collections of an event; a video job's sorting folders are plain text.
    DeliveryTree *m_deliveryTree = nullptr;
    QPlainTextEdit *m_deliveryText = nullptr;
    QLabel *m_deliveryCaption = nullptr;

    QGroupBox *m_rootSection = nullptr;
    FolderRow *m_rootRow = nullptr;
    QLabel *m_rootCreates = nullptr;

    QGroupBox *m_backupSection = nullptr;
    QCheckBox *m_backupOn = nullptr;
    FolderRow *m_backupRow = nullptr;
    QLabel *m_sameDrive = nullptr;
    QLabel *m_oneCopy = nullptr;

    QLabel *m_error = nullptr;
    QLabel *m_tickFirst = nullptr;
    QLabel *m_nudge = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_create = nullptr;
};
