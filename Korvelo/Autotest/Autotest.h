#pragma once

#include "Korvelo/Selects/LiveRequests/LiveRequestModel.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/LiveRequests.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class GridView;
class IngestModel;
class Library;
class MainController;
class NavigatorTree;
class QImage;
class QWidget;
class QTimer;

// The built-in test driver: one self-test run of the shipping program, bound to its real
// main window controller. The run drives the windows as a photographer would, prints one
// line per step on standard output, may write PNG snapshots, and ends the process with its
// verdict: status 0 only when every check held and no wait ran out.
//
// Its pieces live by topic: Autotest.cpp (output, verdict, end, settings), _Waits.cpp
// (polls with limits), _Snapshots.cpp (window pictures), _Run.cpp (the timed opening of a
// folder), _Holds.cpp, _Zoom.cpp and _Grid.cpp (the culling speed measured after it),
// _Keys.cpp, _Clicks.cpp, _Navigator.cpp, _Progress.cpp and _Filters.cpp (the culling
// controls' tests) and _Steps.cpp (small steps the runs share).
//
// Main thread only: steps follow one another through queued calls and timers, and no step
// blocks the main thread while it waits.
class Autotest : public QObject
{
public:
    using Clock = std::chrono::steady_clock;

    Autotest(MainController &main, QString folder, bool stacked);
    ~Autotest() override;

    // The controller the run drives, the test's folder (absolute), and whether it works
    // with stacks on.
    MainController &main;
    const QString folder;
    const bool stacked;
    // Where "after opening" times count from: the object's making, then the start of run().
    Clock::time_point t0 = Clock::now();

    // How the run ends the process with its status, through the application's ordinary
    // quit (no backup question, no session saved in a test run). Set by whoever starts
    // the run; unset, the run just stops.
    std::function<void(int status)> quit;

    // ---- Output and verdict (Autotest.cpp) ----------------------------------------------

    // One line on standard output, flushed at once so a reader sees each step as it ends.
    static void print(const QString &line);
    // "[\"a\", \"b\"]": a list as the self-tests print it; "[]" when empty.
    static QString printedList(const QStringList &items);
    // A check that did not hold, or a step that could not run: printed like any line, and
    // the run will end with status 1.
    void finding(const QString &line);
    bool hasFindings() const { return m_findings > 0; }
    // Ends the run: puts kept settings back and quits with 0, or 1 after any finding.
    // Later steps still queued do nothing.
    void finish();
    bool isFinished() const { return m_finished; }

    // Keeps the whole settings store as it is now; finish() puts it back, however the run
    // ends, and the end of the process again, after the windows wrote their frames. For
    // runs that change many settings.
    void keepSettings();
    // What finish() puts back for `key` instead of its kept value (an invalid value:
    // the key removed). After keepSettings().
    void keepAs(const QString &key, const QVariant &value);

    // ---- Waits (Autotest_Waits.cpp) -----------------------------------------------------

    // How a wait polls: its first check `first` after the call (zero: within the call),
    // then every `every`.
    struct Poll
    {
        std::chrono::milliseconds first{0};
        std::chrono::milliseconds every{300};
    };
    // Runs `then` once `ready` holds, checking as `poll` says. When `limit` (none: the
    // standard limit) passes first, prints "TIMED OUT waiting for " and `what` as a
    // finding and ends the run: a sheet that never fills must not keep a job up for ever.
    void waitFor(const QString &what, Poll poll, std::function<bool()> ready, std::function<void()> then,
                 std::optional<std::chrono::milliseconds> limit = std::nullopt);
    // Like waitFor, for a wait whose running out is no end of the run: `then` hears
    // whether `ready` held within `limit`.
    void waitUpTo(std::chrono::milliseconds limit, Poll poll, std::function<bool()> ready,
                  std::function<void(bool held)> then);
    // The limit of a wait whose run names none: 10 minutes, or the seconds that
    // "KV_WAIT_LIMIT" gives (a positive number; any other text leaves the 10 minutes).
    static std::chrono::milliseconds standardLimit();
    static std::chrono::milliseconds waitLimit(const QByteArray &setting);

    // Replans `model` and runs `then` once that plan, or a later one, is published: what is
    // read before it (names, blockers) would be the previous plan's. Running out of the
    // standard limit is "TIMED OUT waiting for the plan of " and `what`.
    void afterReplan(IngestModel &model, const QString &what, std::function<void()> then);

    // Hands the sheet's Library to `then` once the sheet holds photos: at once when it
    // does, else from a check every 0.3 s.
    void whenOpen(std::function<void(const std::shared_ptr<Library> &library)> then);
    // Once the backup queue has no file waiting (first checked 2 s after the call, then
    // every 0.5 s), prints `name` followed by " done; backup queue empty" and ends the run.
    void quitWhenBackedUp(const QString &name);

    // ---- Snapshots (Autotest_Snapshots.cpp) ----------------------------------------------

    // Writes a PNG picture of the window the photographer is looking at: the preview
    // window in the loupe, else the main window. In the grid without `layers` the window's
    // own rendering ("saved NAME (cached display)"), else a render at the screen's pixel
    // ratio ("saved NAME"). A file not written is a finding.
    void snapshot(const QString &path, bool layers);
    // Writes a PNG picture of the sheet (window-modal dialog) open on the main window;
    // "no sheet" as a finding when none is open.
    void snapshotSheet(const QString &path);
    // Writes `picture` as a PNG file, then prints "saved NAME" and `note`; a file not
    // written is a finding.
    void savePicture(const QImage &picture, const QString &path, const QString &note);
    // Shows `widget` off screen at `size`, as a shown window lays itself out, saves its
    // picture at `path` with savePicture, and hides it again.
    void saveWidget(QWidget &widget, QSize size, const QString &path);
    // Makes a rehearsal's project folder and backup folder and saves the project; what
    // can't be made doesn't stop the run, and a project not saved is a finding.
    void makeProject(Project &project);

    // ---- The timed opening of a folder (Autotest_Run.cpp) --------------------------------

    // "--autotest": opens the folder as a photographer would, times the opening, the
    // preview window and the first loupe image.
    void run();
    // What follows the first loupe image, half a second later. Unset, the measurements of
    // culling speed: loupe holds, zooms, stacks and the far end of the grid.
    std::function<void()> afterFirstLoupeImage;

    // ---- Loupe holds (Autotest_Holds.cpp) -------------------------------------------------

    // A held key: `frames` steps at `hz` a second.
    struct HoldRate
    {
        double hz = 0;
        int frames = 0;
    };
    // "KV_HOLD" read as "RATE:FRAMES" (a rate above 0, a whole number of frames, 0 or
    // more); none for any other text, which leaves the standard holds.
    static std::optional<HoldRate> holdSetting(const QByteArray &setting);
    // "KV_ZOOM" read as the number of photos to zoom into; 0 (no zooms) for anything but a
    // whole number above 0.
    static int zoomSetting(const QByteArray &setting);
    // A key held in the loupe: `step` (none: the next photo) once a tick, and on the tick
    // after each step one sample of what the loupe showed. Prints the counts of full
    // pictures, thumbnails, previous frames and blanks ("KV_PATTERN": and the letters
    // frame by frame), then runs `then` half a second later. One hold runs at a time.
    void hold(HoldRate rate, const QString &label, std::function<void()> step, std::function<void()> then);
    // The holds after the first loupe image: "KV_HOLD"'s, or 25/s and then 33/s for 300
    // frames each; then the zooms, stacks and grid.
    void loupeHolds();

    // ---- Zoom (Autotest_Zoom.cpp) ----------------------------------------------------------

    // The time to the zoomed embedded and final pictures on `count` photos from the first,
    // then holds while zoomed with the memory they cost; then `then`.
    void zoomTest(int count, std::function<void()> then);
    void zoomedHolds(std::function<void()> then);
    // "%.0f MB" of the process's memory footprint, in millions of bytes; -1 unreadable.
    static QString memoryText(std::optional<qint64> bytes);

    // ---- Stacks and the grid (Autotest_Grid.cpp) -------------------------------------------

    // Once the stacks are ready: how the sheet grouped, then holds through its largest
    // stack; then gridTest().
    void stackTest();
    // Jumps to the far end of the sheet and times until every tile in view shows a picture
    // (20 s at most); ends the run.
    void gridTest();

    // ---- Keys, clicks and jumps (Autotest_Keys.cpp, Autotest_Clicks.cpp) ----------------

    // "--keytest": rates, tags and classes six photos by the culling keyboard and prints
    // what reached their sidecars; then pictures of the grid and the loupe in "docs".
    void keyTest();
    // "--clicktest": once the sheet has filled, nine clicks on the grid, plain, with Shift
    // and with Ctrl, each printing the selection it left.
    void clickTest();
    // One click on `item` of `grid` with `modifiers`, pressed and released, then its line;
    // a plain click that doesn't leave the item selected alone is a finding ("WRONG"), and
    // so is an item the grid doesn't have ("no item").
    void click(GridView &grid, int item, Qt::KeyboardModifiers modifiers);
    // "--jumptest": the preview's progress line after a culling pace and jumps to the ends;
    // the settings are put back.
    void jumpTest();

    // ---- The sheet loupe and the progress line (Autotest_Progress.cpp) ---------------------

    // "--sheetloupetest": the sheet's magnifier pressed on a tile, dragged and let go, with
    // a picture of each stage in `out`.
    void sheetLoupeTest(const QString &out);
    // "--progresstest": the preview's full view at the first, a third of the way and the
    // last photo, what its progress line says and where the picture sits, then the layout
    // restored; pictures in `out`, the settings put back.
    void progressTest(const QString &out);

    // ---- The lock and stack filters (Autotest_Filters.cpp) --------------------------------

    // "--lockfiltertest": the toolbar's two lock filter buttons clicked in turn, the status
    // after each and a screen picture of the window ("key-1.png" to "key-5.png" in `out`).
    void lockFilterTest(const QString &out);
    // "--stacktest": selections of stacks and single photos, a star filter and the stack
    // switch, with the status after each; "filtered.png" in `out`.
    void stackFilterTest(const QString &out);

    // ---- The navigator (Autotest_Navigator.cpp) -------------------------------------------

    // "--navtest": how soon folders made on disk show in the navigator under the test
    // folder, expanded and collapsed, and that they leave it once removed.
    void navTest();

    // ---- Small steps (Autotest_Steps.cpp) ------------------------------------------------

    // Prints `label`, ": " and the preview window's progress line.
    void bar(const QString &label);
    // Every file and folder below the project's folder but its hidden top-level entries,
    // sorted, one line each: four blanks, then the relative path with " › " between its
    // parts. Empty when nothing is listed.
    static QString tree(const Project &project);
    // The live request sheet's model as a run renders it: three photos going to a new
    // request after `last`, named `name`, added to the last one when `addToLast`.
    static LiveRequestModel liveRequestModel(const LiveRequests::Request &last, const QString &name, bool addToLast);

private:
    // One wait in progress; each check holds it until the wait ends.
    struct Wait
    {
        QString what;
        std::chrono::milliseconds every;
        std::function<bool()> ready;
        std::function<void()> then;
        Clock::time_point deadline;
    };
    void check(const std::shared_ptr<const Wait> &wait);

    // Writes `picture` as a PNG file, whole or not at all; a file not written is a finding.
    bool writePicture(const QImage &picture, const QString &path);

    void firstLoupeImage();
    void reportStacksReady();
    // What the measurements of the run go on with after the holds and zooms.
    void afterHolds();
    struct Hold;
    void tick(const std::shared_ptr<Hold> &hold);
    struct ZoomRun;
    void nextZoom(const std::shared_ptr<ZoomRun> &run);
    void measureZoom(const std::shared_ptr<ZoomRun> &run);
    void endZoomedHolds(const std::function<void()> &then);
    void stackHolds(int position, int size);
    struct GridWatch;
    void watchGrid(const std::shared_ptr<GridWatch> &watch);
    // The sheet holds photos, their facts are read, and the grid lays out every one.
    bool sheetFilled() const;
    // A key with `text` handed to the culling keyboard, from the window that takes keys.
    void pressKey(int key, const QString &text);
    void cullByKeys();
    NavigatorTree *navigatorTree() const;
    // The names the navigator shows under the test folder; none while its row is closed.
    QStringList shownUnderFolder() const;
    // Prints how long after `made` the navigator showed `name` (10 s at most), then `then`.
    void waitForFolder(const QString &name, Clock::time_point made, std::function<void()> then);
    void settledPass(int pass);
    void closedCase();
    void removeNavigatorFolders();
    // Shows each of `positions` of a sheet of `n` in the full view and reports it, then
    // the restored layout.
    void showProgressAt(QList<int> positions, int n, const QString &out);
    void clickLock(int step);
    // The label, the status bar and the lock buttons; the photos shown when 12 or fewer.
    void reportLocks(const QString &label);
    void captureLocks(int step, const QString &out);
    // The status bar and the stack switch.
    QString stackStatus() const;
    // Selects exactly these grid items and updates the status.
    void pickGroups(const QList<int> &groups);
    void walkStackFilters(const QString &out);
    // Milliseconds from `start` to now.
    static double millisecondsSince(Clock::time_point start);

    int m_findings = 0;
    bool m_finished = false;
    bool m_loupeImageSeen = false;
    std::optional<QVariantMap> m_keptSettings;
    // The running hold's timer, replaced by the next hold's.
    QTimer *m_tickTimer = nullptr;
};
