#pragma once

#include "Korvelo/MainWindow/LiveRequestModel.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/LiveRequests.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Library;
class MainController;
class QImage;

// The built-in test driver: one self-test run of the shipping program, bound to its real
// main window controller. The run drives the windows as a photographer would, prints one
// line per step on standard output, may write PNG snapshots, and ends the process with its
// verdict: status 0 only when every check held and no wait ran out.
//
// Its pieces live by topic: Autotest.cpp (output, verdict, end, settings), _Waits.cpp
// (polls with limits), _Snapshots.cpp (window pictures), _Run.cpp (the timed opening of a
// folder) and _Steps.cpp (small steps the runs share).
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
    // ends. For runs that change many settings.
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
    // The limit of a wait whose run names none: 10 minutes, or the seconds that
    // "KV_WAIT_LIMIT" gives (a positive number; any other text leaves the 10 minutes).
    static std::chrono::milliseconds standardLimit();
    static std::chrono::milliseconds waitLimit(const QByteArray &setting);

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

    // ---- The timed opening of a folder (Autotest_Run.cpp) --------------------------------

    // "--autotest": opens the folder as a photographer would, times the opening, the
    // preview window and the first loupe image.
    void run();
    // What follows the first loupe image, half a second later (the loupe holds). Unset,
    // the run ends there, once the stacks are ready when it works with stacks.
    std::function<void()> afterFirstLoupeImage;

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

    void firstLoupeImage();
    void reportStacksReady();
    void endAfterFirstLoupeImage();
    // Milliseconds from `start` to now.
    static double millisecondsSince(Clock::time_point start);

    int m_findings = 0;
    bool m_finished = false;
    bool m_loupeImageSeen = false;
    bool m_stacksReported = false;
    std::optional<QVariantMap> m_keptSettings;
};
