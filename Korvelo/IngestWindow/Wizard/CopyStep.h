#pragma once

#include <QWidget>

#include <optional>

class IngestModel;
class IngestVariablesMenu;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// Step 5 of the wizard, "What to copy": new photos or everything again, renaming on the
// way in, the project's metadata template, what follows the copy (opening, ejecting, the
// card-done notice, stacks) and the camera clock correction with each camera's clock.
// It keeps no state: every control writes a model property or a setting, and each model
// change redraws it.
//
// Thread: main thread.
class CopyStep : public QWidget
{
    Q_OBJECT

public:
    explicit CopyStep(IngestModel &model, QWidget *parent = nullptr);

    // What follows a camera's name in its clock line: "no clock shot found", "clock right"
    // or "clock 3 min 4 s slow, put right".
    static QString clockState(const std::optional<double> &offset);
    // "Look through every photo (4,200 photos, about 1 min)", at 70 photos a second.
    static QString searchTitle(int photos);

    QRadioButton *newPhotosOnly() const { return m_newOnly; }
    QRadioButton *everything() const { return m_everything; }
    QLabel *copyCaption() const { return m_copyCaption; }
    QCheckBox *rename() const { return m_rename; }
    QLineEdit *renameTemplate() const { return m_template; }
    IngestVariablesMenu *variables() const { return m_variables; }
    QLabel *renameHelp() const { return m_renameHelp; }
    QCheckBox *applyTemplate() const { return m_applyTemplate; }
    QPushButton *templateButton() const { return m_templateButton; }
    QLabel *templateHelp() const { return m_templateHelp; }
    QCheckBox *openWhenDone() const { return m_open; }
    QCheckBox *eject() const { return m_eject; }
    QCheckBox *cardDone() const { return m_cardDone; }
    QCheckBox *prepareStacks() const { return m_stacks; }
    QCheckBox *clockSync() const { return m_clockSync; }
    // The clock lines shown, one per camera, in the model's order.
    QList<QLabel *> clockLines() const;
    QPushButton *searchButton() const { return m_search; }

private:
    void buildCopyChoice(QVBoxLayout *column);
    void buildRename(QVBoxLayout *column);
    void buildTemplate(QVBoxLayout *column);
    void buildToggles(QVBoxLayout *column);
    void buildClocks(QVBoxLayout *column);
    void connectModel();
    void openTemplate();
    void refresh();
    void refreshChoice();
    void refreshRename();
    void refreshTemplate();
    void refreshToggles();
    void refreshClocks();

    IngestModel &m_model;
    QRadioButton *m_newOnly = nullptr;
    QRadioButton *m_everything = nullptr;
    QLabel *m_copyCaption = nullptr;
    QCheckBox *m_rename = nullptr;
    QWidget *m_renameBox = nullptr;
    QLineEdit *m_template = nullptr;
    IngestVariablesMenu *m_variables = nullptr;
    QLabel *m_renameHelp = nullptr;
    QCheckBox *m_applyTemplate = nullptr;
    QPushButton *m_templateButton = nullptr;
    QLabel *m_templateHelp = nullptr;
    QCheckBox *m_open = nullptr;
    QCheckBox *m_eject = nullptr;
    QCheckBox *m_cardDone = nullptr;
    QCheckBox *m_stacks = nullptr;
    QCheckBox *m_clockSync = nullptr;
    QWidget *m_clockBox = nullptr;
    QVBoxLayout *m_clockLines = nullptr;
    QPushButton *m_search = nullptr;
};
