/*
 * Runs timed sequences on the main event loop, each step scheduling the next, so start() returns
 * at once. The longest one opens a folder, shows the loupe, scans a project for people, opens a
 * person's tab and reports on its order. It is reached only when "KV_AUTOCULL" yields a usable
 * AutoCull and "KV_AUTOCULL_OPEN" is set, so "KV_PEOPLE_SCAN" alone starts nothing. Steps share no
 * state beyond the controller and the copied People callbacks.
 */
#include "Korvelo/Shell/Launch/StartupDiagnostics.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/Shell/SelfTests/AutoCull.h"
#include "Korvelo/Shell/SelfTests/HangWatch.h"
#include "Korvelo/Shell/Launch/PaintMarks.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace StartupDiagnostics {

namespace {

using namespace std::chrono_literals;

constexpr auto peopleWindowDelay = 2s;
constexpr auto openDelay = 2s;
constexpr auto loupeDelay = 3s;
constexpr auto scanPoll = 500ms;
constexpr auto reportDelay = 3s;

// A variable set to an empty value gives an empty string, not none, so it still counts as set.
std::optional<QString> variable(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

void note(const QString &text)
{
    HangWatch::noteIfWatching(text);
}

// Runs `step` after `delay` on the main thread while the controller lives.
void later(MainController &main, std::chrono::milliseconds delay, std::function<void(MainController &)> step)
{
    // The timer's context and the guarded pointer both tie the step to the controller: once that
    // is destroyed, the step is dropped.
    QPointer<MainController> held(&main);
    QTimer::singleShot(delay, &main, [held, step = std::move(step)] {
        if (held)
            step(*held);
    });
}

QString sizes(const QList<double> &values)
{
    QStringList texts;
    for (double value : values)
        texts.append(QString::asprintf("%.3f", value));
    return texts.join(u' ');
}

void reportPersonTab(MainController &main)
{
    const std::shared_ptr<Library> &library = main.library();
    if (!library)
        return;
    QList<double> faceSizes;
    for (int index : library->visible()) {
        const QString path = Project::standardised(library->photos().at(index).url());
        // The -1 keeps one entry per visible photo, so the count and the order match what the tab
        // shows.
        faceSizes.append(library->faceSizes().value(path, -1));
    }
    note(personTabReport(library->displayName(), faceSizes, library->sort()));
}

void scanFinished(MainController &main, const People &people, const Project &project, double seconds)
{
    const QString key = Project::standardised(project.folder);
    const QList<int> photos = people.photosPerPerson ? people.photosPerPerson(key) : QList<int>();
    // Only people found in more than one photo are counted: {5, 1, 2} reports 2 people.
    const auto seen = std::count_if(photos.cbegin(), photos.cend(), [](int count) { return count > 1; });
    note(QString::asprintf("people scan finished in %.1f s, %d people", seconds, int(seen)));
    if (photos.isEmpty() || !people.openPerson)
        return;
    // Index 0 is the first person in the scanner's order, whatever their count. The report waits
    // so that the tab has time to load.
    people.openPerson(project, 0, project.raws(), true);
    later(main, reportDelay, reportPersonTab);
}

void scanProject(MainController &main, const People &people, const QString &folder)
{
    const std::optional<Project> project = Project::load(folder);
    if (!project || !people.scan || !people.isScanning)
        return;
    // The clock is shared with the timer's callback, which outlives this call. It starts before
    // the scan so that the time spent in the scan call is included.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    people.scan(*project);
    note(QStringLiteral("people scan started"));
    auto *poll = new QTimer(&main);
    poll->setInterval(scanPoll);
    QPointer<MainController> held(&main);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, held, people, project = *project, clock] {
        // The end is noticed at a poll, so the reported time can exceed the real one by about one
        // interval, 0.5 s, or more when the main thread is busy.
        if (people.isScanning(Project::standardised(project.folder)))
            return;
        // Deletion is deferred because the running callback and its captures belong to this
        // timer's connection; deleting it directly would destroy them in use.
        poll->deleteLater();
        if (held)
            scanFinished(*held, people, project, clock->elapsed() / 1000.0);
    });
    poll->start();
}

void openInLoupe(MainController &main, const People &people)
{
    main.sheetTargets().selectAll();
    // When the preview key reports false, the loupe is opened directly, on the first selected item
    // or, with no grid or selection, at the current place.
    if (!main.cullKeys().previewKey()) {
        const QList<int> selected = main.grid() ? main.grid()->selectedItems() : QList<int>();
        main.previewWiring().showLoupe(selected.isEmpty() ? main.place().position() : selected.first());
    }
    note(QStringLiteral("preview opened"));
    if (const std::optional<QString> project = variable("KV_PEOPLE_SCAN"))
        scanProject(main, people, *project);
}

void timedOpen(MainController &main, const People &people, const QString &folder)
{
    // The delays add up: the folder opens 2 s after start-up and the loupe 3 s after that, at
    // about 5 s.
    later(main, openDelay, [people, folder](MainController &shown) {
        shown.sheetTabs().open({folder}, false, true, true, false);
        later(shown, loupeDelay, [people](MainController &opened) { openInLoupe(opened, people); });
    });
}

} // namespace

void start(MainController &main, const People &people)
{
    PaintMarks::start(main);
    // The watch is set up before the sequences below so that their notes have a log to go to.
    if (const std::optional<QString> log = variable("KV_HANG_LOG")) {
        HangWatch::setShared(std::make_unique<HangWatch>(*log));
        HangWatch::shared()->start();
    }
    // The two variables are independent; with both set, showFolder is called for each.
    for (const auto &[name, recursive] : {std::pair{"KV_PEOPLE_FOLDER", true}, std::pair{"KV_PEOPLE_FOLDER_ONLY", false}}) {
        if (const std::optional<QString> folder = variable(name); folder && people.showFolder)
            later(main, peopleWindowDelay,
                  [show = people.showFolder, folder = *folder, recursive = recursive](MainController &) { show(folder, recursive); });
    }
    const std::optional<QString> pace = variable("KV_AUTOCULL");
    std::unique_ptr<AutoCull> cull = pace ? AutoCull::make(*pace) : nullptr;
    if (!cull)
        return;
    // Ownership moves to the shared slot here, leaving `cull` empty, so the start goes through
    // shared().
    AutoCull::setShared(std::move(cull));
    AutoCull::shared()->start();
    if (const std::optional<QString> folder = variable("KV_AUTOCULL_OPEN"))
        timedOpen(main, people, *folder);
}

QString personTabReport(const QString &displayName, const QList<double> &faceSizes, SortMethod sort)
{
    // The search looks for a neighbour larger than the one before it. Equal sizes pass, so {3.2,
    // 3.2, -1} is in order and {1, 2} is not; an empty list is in order too.
    const bool inOrder = std::adjacent_find(faceSizes.cbegin(), faceSizes.cend(), std::less<double>()) == faceSizes.cend();
    // The limit of five is cut to the list's size, since first() and last() need a count within
    // it. With 7 photos the two groups share three sizes.
    return QStringLiteral("person tab %1: %2 photos, sort %3; sizes first %4 \u2026 last %5; in order: %6")
        .arg(displayName)
        .arg(faceSizes.size())
        .arg(SortMethods::toString(sort), sizes(faceSizes.first(std::min<qsizetype>(5, faceSizes.size()))),
             sizes(faceSizes.last(std::min<qsizetype>(5, faceSizes.size()))),
             inOrder ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace StartupDiagnostics
