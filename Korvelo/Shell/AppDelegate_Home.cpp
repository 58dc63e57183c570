/*
 * Fills the main window's Home screen with tiles and gives the tab bar a button that leads back to
 * it. A clicked tile runs its own closure on the delegate, which works on the main window's tabs,
 * calls a function the delegate holds for opening another window, or does both. Tiles are built
 * anew each time Home is shown, so their greying reflects what is set at that moment. The tab
 * bar's part needs the menu bar to exist already, because it finds the Home command's item there.
 */
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/MainWindow/Seams/Window/MainWindowViews.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/SheetChrome/SheetTabBar.h"
#include "Korvelo/Shell/Home/HomeView.h"
#include "Platform/Settings/Defaults.h"

#include <QKeySequence>
#include <QMenuBar>

namespace {

// Runs `open` when it is set: the windows built apart open nothing until they exist.
void openIfSet(const std::function<void()> &open)
{
    // Calling an empty std::function throws std::bad_function_call, so the test has to come first.
    if (open)
        open();
}

// A tile whose window built apart is not set is greyed with `why`.
std::optional<QString> unlessSet(const std::function<void()> &open, const QString &why)
{
    // No value leaves the tile usable. The function is tested when the tile is made, not when it
    // is clicked, so a window set later ungreys its tile the next time Home is shown.
    return open ? std::nullopt : std::optional(why);
}

} // namespace

void AppDelegate::showHome()
{
    bringForward();
    // The tiles hold the delegate weakly: a click after it is gone does nothing.
    const QPointer<AppDelegate> self(this);
    // Turns a step that needs a live delegate into a closure without arguments. The pointer is
    // tested at the click, so each step below can use its reference without a test of its own.
    const auto whileAlive = [self](std::function<void(AppDelegate &)> step) {
        return [self, step] {
            if (self)
                step(*self);
        };
    };
    // Each entry gives title, symbol, description, action and, for some, a reason it is
    // unavailable. Entries without the fifth value are not greyed here, even when the function
    // they call is unset.
    const QList<HomeTile> tiles{
        {QStringLiteral("Classic View"), QStringLiteral("square.grid.3x3"),
         QStringLiteral("Ingest, organise, cull, caption and deliver: the contact sheet and Navigator you know."),
         whileAlive([](AppDelegate &delegate) {
             delegate.m_main.hideHome();
             // A tab is added only when there are none: with two tabs open, hiding Home just
             // uncovers them.
             if (delegate.m_main.sheetTabs().tabs().isEmpty())
                 delegate.m_main.sheetTabs().newTab();
         })},
        {QStringLiteral("New Photography/Event Project"), QStringLiteral("calendar.badge.plus"),
         QStringLiteral("Great for events: sets up a folder for each day, photographer and hand-in, backs everything "
                        "up as it's copied, then you're in Classic View ready to go."),
         whileAlive([](AppDelegate &delegate) {
             delegate.m_main.hideHome();
             openIfSet(delegate.apartWindows.newProject);
         })},
        {QStringLiteral("New Wedding Project"), QStringLiteral("heart"),
         QStringLiteral("Your season's weddings and shoots, each in its own folder by date and clients. Cards go to "
                        "the right couple by their date, checked, backed up and verified, with a second shooter's "
                        "in their own folder."),
         whileAlive([](AppDelegate &delegate) { openIfSet(delegate.apartWindows.newWeddingProject); }),
         whyUnavailable(QStringLiteral("newWeddingProject"))},
        {QStringLiteral("Space Saver"), QStringLiteral("externaldrive.badge.checkmark"),
         QStringLiteral("Make finished JPEGs much smaller without any visible change, so galleries upload faster and "
                        "drives hold more."),
         whileAlive([](AppDelegate &delegate) { openIfSet(delegate.showSpaceSaver); })},
        {QStringLiteral("Camera Clock"), QStringLiteral("clock.badge.checkmark"),
         QStringLiteral("Photograph the clock with each camera: Korvelo reads it for you and puts every camera's time "
                        "right as the cards come in."),
         whileAlive([](AppDelegate &delegate) { openIfSet(delegate.apartWindows.cameraClock); }),
         unlessSet(apartWindows.cameraClock, Unavailable::cameraClock)},
        {QStringLiteral("Quick Ingest"), QStringLiteral("sdcard"),
         QStringLiteral("Copy cards straight off, checked and backed up, with Photo Mechanic's folders and renaming. "
                        "No project needed."),
         whileAlive([](AppDelegate &delegate) {
             delegate.m_main.hideHome();
             // Home is already hidden by now, so with no ingest function set the click still leads
             // to the sheet.
             if (delegate.showIngest)
                 delegate.showIngest({{}, std::nullopt, true, false});
         })},
        {QStringLiteral("Video Ingest"), QStringLiteral("video"),
         QStringLiteral("Clips copied with the files their camera keeps beside them, verified with checksums, with "
                        "clip reports, camera letters and rolls, and a sync timeline."),
         whileAlive([](AppDelegate &delegate) { openIfSet(delegate.apartWindows.videoIngest); }),
         unlessSet(apartWindows.videoIngest, Unavailable::videoIngest)},
        {QStringLiteral("Settings"), QStringLiteral("gearshape"),
         QStringLiteral("Most of Korvelo's settings are here. Quick ones first: number keys for star ratings (1-5) or "
                        "colour classes (1-8), what a card does when it goes in, and how folders open."),
         whileAlive([](AppDelegate &delegate) {
             // Stored before the window is opened, so that the pane is already in the settings
             // when the window comes up. It replaces whichever pane was stored before.
             Defaults::standard().setValue(QStringLiteral("prefsPane"), QStringLiteral("Most Used"));
             openIfSet(delegate.apartWindows.settings);
         })},
    };
    m_main.showHome(new HomeView(tiles));
}

// Home one click away whatever the window shows (a restored session keeps the Home screen
// away at launch): the tab bar's corner button, its tip naming the Home item's key as the
// user has set it.
void AppDelegate::offerHomeInTheTabBar()
{
    SheetTabBar &bar = *m_main.views().tabBar;
    const QPointer<AppDelegate> self(this);
    bar.onHome = [self] {
        if (self)
            self->showHome();
    };
    // The search finds items nested in submenus too. The menu builder calls this after applying
    // the user's shortcuts, so the first tip already carries the user's key.
    for (CommandAction *item : m_menuBar->findChildren<CommandAction *>())
        if (item->command() == QLatin1String("showHome")) {
            // A shortcut of Ctrl+H gives "Home (Ctrl+H)" where the platform writes it so; with no
            // shortcut the tip is plain "Home", without empty brackets.
            const auto nameKey = [&bar, item] {
                const QString key = item->shortcut().toString(QKeySequence::NativeText);
                bar.setHomeToolTip(key.isEmpty() ? tr("Home") : tr("Home (%1)").arg(key));
            };
            nameKey();
            // With the bar as context, the connection ends when either the item or the bar is
            // destroyed, so the captured pointer and reference are not used after that.
            connect(item, &QAction::changed, &bar, nameKey);
        }
}
