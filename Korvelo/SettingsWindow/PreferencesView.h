#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/SettingsWindow/SettingsEntry.h"
#include "Korvelo/SettingsWindow/SettingsPage.h"

#include <QList>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ColorClassEditor;
class ContactSheetPage;
class QFormLayout;

class QPushButton;
class QScrollArea;
class QStackedWidget;
class SettingMark;
class SettingsSearchResults;
class SettingsSidebar;

// The settings window's content: the sidebar with the search field on the left, and on the
// right either the page showing, in its frame (tile, title, hint, controls, reset), or the
// search results while the search field holds text. Every control stores its setting at
// once; the page showing is remembered under "prefsPane" and follows that setting, so a
// window that stores a page's title there and opens the settings finds it on that page.
//
// The colour-class names and colours are edited as page state, kept while the window is
// open and stored only by their Save button.
//
// Main thread only.
class PreferencesView : public QWidget
{
    Q_OBJECT

public:
    // What the window needs from the program around it; unset ones leave their spot empty.
    struct Services
    {
        // Runs a confirmation; the index of the button pressed. None: a modal message box.
        std::function<int(const Alert &)> runAlert;
        // Sends a named application command ("showShortcuts:", "setCodes:").
        std::function<void(const QString &command)> sendCommand;
        // The switch for the autostart entry (OpenAtLoginToggle).
        std::function<QWidget *()> makeLoginToggle;
        // Whether Adobe DNG Converter is installed, so Lightroom edits can be shown on other
        // RAWs; asked each time the Preview page is made. None: not installed.
        std::function<bool()> sidecarEditsAvailable;
        // The menu bar whose shortcuts the Keyboard Shortcuts page edits.
        QPointer<QMenuBar> menu;
    };

    explicit PreferencesView(Services services = {}, QWidget *parent = nullptr);
    ~PreferencesView() override;

    // The size every page is laid out for: narrower, the Keyboard Shortcuts page's rows lie
    // over each other and page captions are cut; lower, the wrapped hints under the page
    // titles lose their second line. Also the window's first size.
    static constexpr QSize minimum{920, 620};

    // The page the window shows (from "prefsPane") and the way to show another.
    SettingsPage currentPage() const;
    void setPage(SettingsPage page);
    // The search field's text, and the query it makes: spaces and tabs trimmed.
    const QString &search() const { return m_search; }
    void setSearch(const QString &text);
    QString query() const;
    // None while the query is empty; else the pages holding a match (maybe none).
    std::optional<QSet<SettingsPage>> pagesWithHits() const;

    // Jumps to a search result: its page, the search emptied, and 0.2 s later the setting
    // scrolled to the middle and marked, for two seconds.
    void go(const SettingsEntry &entry);
    const std::optional<QString> &highlight() const { return m_highlight; }
    static constexpr int markDelayMs = 200;
    static constexpr int markMs = 2000;

    // Asks, then puts the page showing back to how it comes.
    void askReset();
    // Removes the page's keys, then does what the page needs done at once.
    void reset(SettingsPage page);

    // The page editing state of the colour classes: eight names, eight colour choices.
    QStringList classNames;
    QList<int> classColors;
    // The choice index of each class's colour as drawn now; 0 (Red) for a colour no
    // choice has.
    static QList<int> swatchChoices();
    // The page editing state of the thumbnail label lines, joined by line feeds; stored only
    // by the Contact Sheet page's Save Labels.
    QString labels;

    // The parts, for tests and the window around.
    SettingsSidebar *sidebar() const { return m_sidebar; }
    SettingsSearchResults *results() const { return m_results; }
    // The page's controls (null before the first page is shown).
    QWidget *pageContent() const;
    // The scroll area of the page (null on Keyboard Shortcuts, which scrolls itself).
    QScrollArea *pageScroll() const;
    QPushButton *resetButton() const;
    SettingMark *mark() const;
    ColorClassEditor *colorClassEditor() const;
    // Whether the page area shows the search results rather than a page.
    bool showsResults() const;

signals:
    void highlightChanged();
    void pageShown(SettingsPage page);

private:
    void settingChanged(const QString &key);
    void refresh();
    void showPage(SettingsPage page);
    void setHighlight(const std::optional<QString> &anchor);
    void markAnchor();
    void scrollTo(QWidget *target);
    void putColourClassesInForce();

    // The page frame and the page builders.
    QWidget *frame(SettingsPage page);
    QWidget *header(SettingsPage page);
    QWidget *footer(SettingsPage page);
    QWidget *content(SettingsPage page);
    QWidget *mostUsed();
    QWidget *general();
    QWidget *files();
    QWidget *contactSheet();
    QWidget *iptc();
    QWidget *previewPane();
    QWidget *launching();
    QWidget *shortcutsPage();
    QWidget *accessibility();
    QWidget *korvelo();
    // "When a card is inserted", on Launching and Most Used.
    void cardMountPicker(QFormLayout *form, const QString &anchor);

    Services m_services;
    QString m_search;
    std::optional<QString> m_highlight;
    std::optional<SettingsPage> m_shown;
    // The card-mount choice in force when the window was made: the pickers' default.
    const QString m_cardMountDefault;

    SettingsSidebar *m_sidebar;
    QStackedWidget *m_area;
    SettingsSearchResults *m_results;
    QPointer<QWidget> m_frame;
    QPointer<QWidget> m_content;
    QPointer<QScrollArea> m_scroll;
    QPointer<QPushButton> m_resetButton;
    QPointer<SettingMark> m_mark;
    QPointer<ColorClassEditor> m_classEditor;
    QPointer<ContactSheetPage> m_contactSheetPage;
};
