#pragma once

#include "Korvelo/BackupActivity/BackupForgetting.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/MetadataWindows/Credentials/SigningIdentity.h"
#include "Korvelo/Shell/EventMonitors.h"
#include "Korvelo/Shell/IngestRequest.h"
#include "Korvelo/Shell/SelfTestDispatch.h"
#include "Korvelo/Shell/Launch/StartupDiagnostics.h"
#include "Korvelo/Shell/TestHooks.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropper.h"

#include <QHash>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class Autotest;
class CommandAction;
class HostedWindow;
class IngestWindow;
class QMenu;


// The application's one delegate: owns the main window controller for the life of the
// process, runs the start-up sequence and the launch step, and answers the desktop's
// life-cycle requests (reopen, open files, quit). Its pieces live by topic in
// AppDelegate.cpp (start-up), AppDelegate_Launch.cpp (launch step, start-up operation,
// opening files) and AppDelegate_Quit.cpp (reopen, open requests, quit).
//
// Main thread only.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // `arguments`: the process's command line, the program's path first.
    explicit AppDelegate(QStringList arguments, QObject *parent = nullptr);
    // Ends a housekeeping run still at work, also when the process ends without a quit.
    ~AppDelegate() override;

    MainController &main() { return m_main; }

    // Before launching finishes: notes whether this is a launch at login.
    void willFinishLaunching();
    // The start-up sequence; ends with the launch step.
    void didFinishLaunching();

    // ---- Launch step, start-up operation and opening (AppDelegate_Launch.cpp) -----------

    void launch(bool testRun);
    // What an ordinary launch opens, by "startupOperation": "restore" (also when absent
    // or unknown), "empty", "open" or "ingest". Runs at most once.
    void startup();
    // The one-time offer of Space Saver after the welcome: only once there is a Space
    // Saver to open, so a first launch offers nothing the program lacks.
    void offerSpaceSaver();
    // The offer on a first launch: the welcome is the one window before any work, so the
    // offer waits for the first sheet of photos the user opens (at once when one is open).
    void offerSpaceSaverAfterFirstSheet();
    // Files and folders the desktop asked to open: each folder a tab of its own, each
    // folder of files one tab with those files selected. Paths where nothing exists are
    // skipped silently.
    void openDropped(const QStringList &paths);

    // ---- Life-cycle requests (AppDelegate_Quit.cpp) -------------------------------------

    // The program was started again or its launcher clicked.
    void reopen();
    // File URLs to open; other URLs are ignored. Queued until the launch step is done.
    void openURLs(const QStringList &urls);
    // A launcher action: "space-saver" opens Space Saver's drop window.
    void performAction(const QString &name);
    // The quit request: true to quit now, false when the user chose to keep running.
    // Only a quit that goes ahead ends the sheets (window-modal dialogs) open on windows.
    bool shouldTerminate();
    // The quit command: asks, then quits the event loop.
    void requestQuit();
    // The program will quit, however the quit came (command, signal, logout): saves the
    // session when it is worth saving, waits for every tab's queued metadata writes and
    // ends a housekeeping run still at work.
    void willQuit();


    // ---- Main menu (AppDelegate_Menu.cpp) ----------------------------------------------

    // Builds the nine menus into the main window, once a run, then the simple-menu pass and
    // the user's shortcuts (MenuShortcuts).
    void buildMenu();
    // The built menu bar, none before buildMenu(). Items are found by their menu's title
    // and their own (MainMenu::menu()).
    QMenuBar *menuBar() const { return m_menuBar; }
    // Hides or shows items by "simpleMenus" (SimpleMenus::apply()).
    void applySimpleMenus();
    // View › Simple Menus: turns the mode over, then runs the pass and lays the user's
    // shortcuts again.
    void toggleSimpleMenus();

    // ---- Menu commands (AppDelegate_Commands.cpp) ---------------------------------------

    // Runs the command an item of the main menu or of the photo context menu names; a
    // command nothing answers yet does nothing (its items are greyed: whyUnavailable()).
    void perform(const CommandAction &item);
    // Whether the command table answers `command`.
    static bool answers(const QString &command);

    // ---- Commands that cannot run yet (AppDelegate_Unavailable.cpp) ---------------------

    // Why the items sending `command` cannot run now: its window or engine is not in this
    // version, the window built apart that answers it is not set, or the window as it is
    // leaves it nothing to act on. None: they run.
    std::optional<QString> whyUnavailable(const QString &command);
    // Greys the main menu's items whose command cannot run, with the reason, and lights
    // them again once it can: after the menu is built, whenever one of its menus opens and
    // whenever what an item acts on changes.
    void markUnavailable();
    // Ticks View › In Stacks while the shown sheet is in stacks, however it was changed
    // (the toolbar's Stacks control or the item itself); whenever a menu opens.
    void tickStacks();

    // ---- Card mounts (AppDelegate_CardMount.cpp) ----------------------------------------

    // A volume was mounted at `mountPoint`: a camera card among them goes to the shown
    // project view's ingest, else does what "cardMountAction" chose. Other volumes,
    // and cards that vanish meanwhile, do nothing here.
    void cardMounted(const QString &mountPoint);

    // ---- Opening the ingest window (AppDelegate_Ingest.cpp) -----------------------------

    // A finished ingest's copied folders, opened as new tabs: behind the ingest window
    // while the photographer is culling a sheet (a key used in the last minute), else
    // in front with the main window brought forward.
    void openCopiedFolders(const QStringList &folders, bool recursive);
    // The one road into the ingest window (what showIngest does unless a test replaces
    // it): makes the window the first time and keeps it, adds the request's sources,
    // chooses the mode and project (IngestModeChoice) and brings the window forward.
    void openIngestWindow(const IngestRequest &request);
    // The ingest window once made; none before.
    IngestWindow *ingestWindow() const;
    // The video ingest window (made the first time, then kept) with these cards listed
    // and read whole, their clips beside DCIM included, and brought forward.
    void showVideoIngest(const QStringList &cards);
    // A background task row opened: the ingest window while an ingest runs (its run is
    // the task), else the backup log.
    void openTask();

    // ---- Home screen (AppDelegate_Home.cpp) ---------------------------------------------

    // Window › Home and the launch step: brings the main window forward and lays a fresh
    // Home screen over it.
    void showHome();

    // Seams for windows that are built apart; unset, their step opens nothing.
    // The ingest window, opened for `request`.
    std::function<void(const IngestRequest &request)> showIngest;
    // Windows opened from the Home screen that other parts build. The tiles of the Space
    // Saver, camera clock and video ingest windows are greyed while theirs is unset, the
    // wedding tile while the wedding window is (ProjectsAndPeople::weddingProjects).
    struct ApartWindows
    {
        std::function<void()> newProject;        // the New Project sheet on the main window
        std::function<void()> newWeddingProject; // takes the Home screen away itself
        std::function<void()> cameraClock;
        std::function<void()> videoIngest;
        std::function<void()> settings; // opens on the page stored in "prefsPane"
    };
    ApartWindows apartWindows;
    // The project whose view is the main window's current tab while the Home screen is
    // not up; none otherwise. Wired by the project panel; unset, no view shows.
    std::function<std::optional<Project>()> projectViewShowing;
    // Space Saver's drop window, the launcher action; unset, its items are greyed.
    std::function<void()> showSpaceSaver;
    // The ingest window's model takes these files, one source per folder limited to them
    // (Ingest From Selection, after showIngest opened the window).
    std::function<void(const QStringList &files)> addSelectionToIngest;
    // Runs the quit question modally and gives the button pressed; tests install their own.
    WindowMessages::AlertRunner alertRunner;

    // ---- Self-tests and diagnostics built apart (SelfTestDispatch, StartupDiagnostics) ---
    // Unset starters pass their options over; unset people parts end their sequence.
    SelfTestDispatch::Starters selfTests;
    StartupDiagnostics::People diagnosticPeople;
    // The built-in test driver of a self-test run, kept for the rest of the process; none
    // in other runs (AppDelegate_Autotest.cpp).
    std::unique_ptr<Autotest> autotest;

    // The test hooks, listened for when "KV_UI_HOOKS" is set; none otherwise.
    TestHooks *testHooks() const { return m_testHooks.get(); }
    // "SpaceSaverDropperTestDrop": files handed to Space Saver's dropper as if dropped on
    // it, as file URLs under the key "urls".
    static inline const QString &spaceSaverTestDrop = SpaceSaverDropper::testDrop;

    bool isSelfTestRun() const { return m_selfTestRun; }
    bool quietUntilReopen() const { return m_quietUntilReopen; }
    bool launchFinished() const { return m_launchFinished; }

private:
    using Command = std::function<void(AppDelegate &delegate, const CommandAction &item)>;
    static const QHash<QString, Command> &commands();
    // The commands that decide something of their own (AppDelegate_Commands.cpp).
    void closeWindowOrTab();
    void ingestFromSelection();
    void undoChange(bool redo);
    void selectAllPhotos();
    void copyFiles();
    void pasteFiles();
    void showAbout();
    void pageSetup();
    void chooseAutocompleteFile();
    void hideWindows();
    void fillEditIn(QMenu &menu);
    void followWhatCommandsActOn();
    // The tab bar's Home button, wired once the menu holds the Home item.
    void offerHomeInTheTabBar();

    void wireAutotest();
    void startAutotest(const SelfTestDispatch::Request &request);
    void wireTasks();
    // A task row's "Choose Again…": asks the user to confirm that `folder`, which lost its
    // mark, is the one chosen before, then chooses it, so the backups waiting for it run.
    void chooseDestinationAgain(const QString &folder);
    // Once: after the first frame, or at once when the launch shows no window.
    void startBackgroundWork();
    void installServices();
    void wirePeople();
    void wireVideoIngest();
    void wireNotifications();
    void listenForTestHooks();
    void bringForward();

    const QStringList m_arguments;
    // Before the controller, which points at it for as long as it lives.
    SigningIdentity m_signingIdentity;
    MainController m_main;
    const std::shared_ptr<BackupForgetting> m_backupForgetting = std::make_shared<BackupForgetting>();
    bool m_selfTestRun = false;
    bool m_quietUntilReopen = false;
    bool m_openedFolder = false;
    // The launch brought the stored session's tabs back: the Home screen stays away.
    bool m_restoredSession = false;
    bool m_launchFinished = false;
    // The first launch's Space Saver offer, waiting for the first sheet.
    QMetaObject::Connection m_offerAfterFirstSheet;
    bool m_backgroundStarted = false;
    QStringList m_pendingOpen;
    std::unique_ptr<EventMonitors> m_monitors;
    std::unique_ptr<TestHooks> m_testHooks;
    QPointer<QMenuBar> m_menuBar;
    QPointer<IngestWindow> m_ingest;
    QPointer<HostedWindow> m_videoIngest;
};
