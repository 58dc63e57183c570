#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class KeyRecorder;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QVBoxLayout;

// The editor of the menu's shortcuts: a searchable list of every command with its
// shortcut, a mark on each shortcut the desktop usually takes for itself (DesktopKeys),
// a key recorder started by clicking a shortcut, a Reset per changed command, named sets
// saved, used and deleted, and a reset of everything. It keeps no copy of the
// shortcuts: every refresh lists the menu and reads the stored overrides afresh
// (MenuShortcuts).
//
// While a command is recorded every key press of the program comes here (KeyRecorder):
// Escape cancels, Backspace alone clears the command, a key without Ctrl, Alt or Meta is
// refused with a note (single keys are the culling keyboard's), anything else becomes the
// command's shortcut, taken from the command that had it.
//
// Main thread only.
class KeyboardShortcutsView : public QWidget
{
    Q_OBJECT

public:
    // `menu`: the menu bar whose commands are edited. `close` is run by Done, which shows
    // only when `showsDone` (the window of its own; the settings page has none).
    KeyboardShortcutsView(QMenuBar *menu, std::function<void()> close, bool showsDone, QWidget *parent = nullptr);
    ~KeyboardShortcutsView() override;

    // Begins recording a new shortcut for the command, ending any recording first.
    void startRecording(const QString &path);
    // Ends recording; the note stays.
    void stopRecording();

    // The command being recorded, none while idle.
    const std::optional<QString> &recording() const { return m_recording; }
    // The orange note, none while there is none.
    const std::optional<QString> &note() const { return m_note; }

    // The help line's text.
    static QString help();
    // The note shown for a key without Ctrl, Alt or Meta.
    static QString singleKeyNote();
    // The line under the list on the desktop's keys, and the mark it explains.
    static QString desktopKeysText();
    static QString desktopMark();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Row
    {
        QString path;
        QWidget *widget = nullptr;
        QPushButton *reset = nullptr;
        QLabel *desktop = nullptr;
        QPushButton *shortcut = nullptr;
    };

    QWidget *searchRow();
    QWidget *commandList();
    QWidget *setsRow();
    QWidget *bottomRow();
    Row makeRow(const QString &path);
    void rebuildRows(const QStringList &paths);
    // Lists the menu and reads the stores again, and shows what they hold.
    void refresh();
    void refreshSets();
    // Save as Set lights once `name` holds more than spaces.
    void showSaveSet(const QString &name);
    void keyDown(const QKeyEvent &event);
    void setNote(std::optional<QString> note);

    void useSet();
    void deleteSet();
    void saveSet();
    void resetAll();
    void done();

    QPointer<QMenuBar> m_menu;
    std::function<void()> m_close;
    const bool m_showsDone;

    std::optional<QString> m_recording;
    std::unique_ptr<KeyRecorder> m_monitor;
    std::optional<QString> m_note;
    // The set chosen in the picker; empty for none.
    QString m_chosen;

    QLineEdit *m_search = nullptr;
    QWidget *m_rowsHolder = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<Row> m_rows;
    QLabel *m_noteLabel = nullptr;
    QComboBox *m_chosenSet = nullptr;
    QPushButton *m_useSet = nullptr;
    QPushButton *m_deleteSet = nullptr;
    QLineEdit *m_setName = nullptr;
    QPushButton *m_saveSet = nullptr;
    QPushButton *m_done = nullptr;
};
