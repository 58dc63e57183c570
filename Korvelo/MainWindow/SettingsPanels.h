#pragma once

#include <QObject>

class CodeReplacementsShowing;
class CullSheet;
class LoupeRefresh;
class PanelShowing;
class ParentWindow;
class SheetPictures;
class UserMessages;

// The settings window and the keyboard shortcuts panel, both kept as panels of the main
// window (SettingsPanels.cpp, SettingsPanels_Shortcuts.cpp), and what the main window does
// when a setting of that window changes.
//
// Threads: main thread only.
class SettingsPanels : public QObject
{
    Q_OBJECT

public:
    // The settings window's autostart switch (OpenAtLoginToggle), which the application
    // shell sets; unset leaves its spot empty.
    std::function<QWidget *()> makeLoginToggle;
    // What the panels open over and reach, and what a changed setting redraws.
    struct Neighbours
    {
        ParentWindow &window;
        PanelShowing &panels;
        UserMessages &messages;
        CodeReplacementsShowing &codes;
        CullSheet &sheet;
        SheetPictures &pictures;
        LoupeRefresh &loupe;
    };
    explicit SettingsPanels(const Neighbours &neighbours);

    // The settings command (also preferencesRequested()): opens the settings window, the
    // "settings" panel, or brings it forward; it shows the page "prefsPane" names.
    void showPreferences();
    // Follows "KorveloPreviewPairJPEGChanged" for the controller's life: the pipeline takes
    // the shown sheet's RAW+JPEG pairs afresh and forgets its pictures, and the grid (and
    // the loupe) load them again from the right source. Called once, at creation.
    void observePairJPEGSetting();

    // The "Keyboard Shortcuts" panel over the main window's menu bar, with its Done button.
    void showShortcuts();

private:
    Neighbours m_neighbours;
};
