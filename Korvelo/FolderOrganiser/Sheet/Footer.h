#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"
#include "Platform/Settings/Defaults.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The bottom of the organiser's design screens: the model's message, "Start here next
// time", and Cancel, Try It in File Manager…, Save as Preset… and Use These Folders.
class Footer : public QWidget
{
    Q_OBJECT

public:
    Footer(FO::Organiser &organiser, Defaults &settings, QWidget *parent = nullptr);

    // Uses the design: remembers it for next time when asked to, then hands the plan to
    // the project the organiser serves.
    void use();
    // Makes the folders in a folder the user picks, to look at in the file manager.
    void tryIt();
    // Stores the answers under the typed name.
    void savePreset();

    // Asks for the folder to try the design in; nullopt when cancelled. A folder panel
    // unless replaced (tests).
    std::function<std::optional<QString>()> chooseFolder;
    // Shows the made project folder selected in the desktop's file manager.
    std::function<void(const QString &folder)> showFolder;

private:
    std::optional<QString> askForFolder();
    QFrame *buildPresetPopover();

    FO::Organiser &m_organiser;
    Defaults &m_settings;
    QLabel *m_message = nullptr;
    QCheckBox *m_remember = nullptr;
    QFrame *m_presetPopover = nullptr;
    QLineEdit *m_presetName = nullptr;
};
