#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/SheetChrome/StarFilterControl.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/Shell/EventMonitors.h"
#include "bench/BenchApplication.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

// The main window on local folders of 5,000 photos (the first screen of a launch on such a
// folder is timed from outside, in ProgramLaunchBench). The promises: switching between
// two such tabs brings back the grid, its selection and its scroll within 150 ms of
// main-thread time, a rating key typed on a selected cell is taken and the cell redrawn
// within 5 ms of main-thread time (the write itself stays on the sheet's queue), and 500
// photos that another program copies into the shown folder appear in one update within
// 2 s of the last file. On a sheet of 50,000 photos, Select All with its status line
// takes under 30 ms, and a star-filter change ending in its regroup under 100 ms.
namespace {

using Clock = std::chrono::steady_clock;
constexpr int photosPerFolder = 5000;

// A folder of `photosPerFolder` small real JPEGs, made once per name for the run.
QString photoFolder(const QString &name)
{
    static QTemporaryDir root;
    const QString folder = root.filePath(name);
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    for (int i = 0; i < photosPerFolder; ++i) {
        QFile file(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    return folder;
}

void MainWindowTabSwitch(benchmark::State &state)
{
    BenchWidgets::application();
    MainController controller;
    controller.setQuiet(true);
    controller.window()->show();
    controller.sheetTabs().open({photoFolder(QStringLiteral("left"))}, false, true, false, false);
    controller.grid()->setSelection({10, 2000});
    controller.grid()->verticalScrollBar()->setValue(controller.grid()->verticalScrollBar()->maximum() / 3);
    controller.sheetTabs().open({photoFolder(QStringLiteral("right"))}, false, true, false, false);
    controller.grid()->setSelection({4000});
    controller.grid()->verticalScrollBar()->setValue(controller.grid()->verticalScrollBar()->maximum());
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        controller.sheetTabs().selectTab(1 - controller.sheetTabs().currentTab());
        controller.grid()->grab();
        const double milliseconds = BenchTiming::millisecondsSince(start);
        total += milliseconds;
        state.SetIterationTime(milliseconds / 1000);
    }
    state.counters["switch_ms"] = total / double(state.iterations());
}
BENCHMARK(MainWindowTabSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A shown sheet of 50,000 photos as a scan lists them, their culling read done (the files
// are not there: every photo reads as unrated, so every filter below shows them all and
// the regroup has the most to do).
struct BigSheet
{
    static constexpr int count = 50'000;
    QApplication *application = BenchWidgets::application(); // before any widget
    QTemporaryDir folder;
    MainController controller;

    BigSheet()
    {
        controller.setQuiet(true);
        controller.window()->show();
        QList<Photo> photos;
        photos.reserve(count);
        for (int i = 0; i < count; ++i)
            photos.append(Photo(folder.filePath(QStringLiteral("IMG_%1.CR3").arg(i, 5, 10, QLatin1Char('0'))), std::nullopt));
        const std::shared_ptr<Library> library = Library::make({folder.path()}, false, std::move(photos));
        BenchApplication::waitUntil([&] { return library->isMetadataReady(); });
        library->mergeMetadata();
        controller.setLibrary(library);
        controller.sheetToolbarCommands().regroup(std::nullopt);
    }
};

void MainWindowSelectAll50000(benchmark::State &state)
{
    BigSheet sheet;
    double total = 0;
    for (auto _ : state) {
        sheet.controller.grid()->setSelection({});
        const Clock::time_point start = Clock::now();
        sheet.controller.sheetTargets().selectAll();
        const double milliseconds = BenchTiming::millisecondsSince(start);
        total += milliseconds;
        state.SetIterationTime(milliseconds / 1000);
    }
    state.counters["select_all_ms"] = total / double(state.iterations());
}
BENCHMARK(MainWindowSelectAll50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void MainWindowStarFilter50000(benchmark::State &state)
{
    BigSheet sheet;
    QSet<int> selection;
    for (int cell = 0; cell < BigSheet::count; cell += 50)
        selection.insert(cell);
    sheet.controller.grid()->setSelection(selection);
    const std::function<void(const QSet<int> &)> starsChosen = sheet.controller.views().toolbar->stars()->onChange;
    const QList<QSet<int>> choices{{0, 1, 2}, SheetFilter::everyStar()};
    double total = 0;
    int round = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        starsChosen(choices[round++ % 2]);
        const double milliseconds = BenchTiming::millisecondsSince(start);
        total += milliseconds;
        state.SetIterationTime(milliseconds / 1000);
    }
    state.counters["filter_ms"] = total / double(state.iterations());
}
BENCHMARK(MainWindowStarFilter50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void MainWindowRatingKey(benchmark::State &state)
{
    BenchWidgets::application();
    MainController controller;
    controller.setQuiet(true);
    EventMonitors monitors(controller, true);
    controller.window()->show();
    controller.sheetTabs().open({photoFolder(QStringLiteral("rating"))}, false, true, false, false);
    // The sheet's background read ends first: a change waits for it, once, after opening.
    controller.library()->waitForMetadata();
    constexpr int item = 10;
    controller.grid()->setSelection({item});
    controller.grid()->setFocus();
    QWidget *viewport = controller.grid()->viewport();
    double total = 0;
    int key = 0;
    for (auto _ : state) {
        // A different rating each time, so every key changes the photo.
        const int rating = 1 + key++ % 5;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + rating, Qt::NoModifier, QString::number(rating));
        const Clock::time_point start = Clock::now();
        QApplication::sendEvent(viewport, &press);
        viewport->repaint(controller.grid()->visualRect(item));
        const double milliseconds = BenchTiming::millisecondsSince(start);
        total += milliseconds;
        state.SetIterationTime(milliseconds / 1000);
    }
    controller.library()->waitForWrites();
    state.counters["key_ms"] = total / double(state.iterations());
}
BENCHMARK(MainWindowRatingKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
// `cp` copies 500 photos into the shown sheet's folder; the time runs from the end of the
// copy to the sheet showing them all. `updates` counts the sheet's updates of each burst.
void MainWindowFolderBurst(benchmark::State &state)
{
    BenchWidgets::application();
    const QString sheet = photoFolder(QStringLiteral("burst"));
    const QString incoming = photoFolder(QStringLiteral("incoming"));
    QStringList arriving;
    for (const QString &name : QDir(incoming).entryList(QDir::Files).mid(0, 500)) {
        QFile::rename(incoming + QLatin1Char('/') + name, incoming + QStringLiteral("/NEW_") + name);
        arriving.append(incoming + QStringLiteral("/NEW_") + name);
    }
    MainController controller;
    controller.setQuiet(true);
    controller.sheetTabs().open({sheet}, false, false, false, false);
    int applied = 0;
    QObject::connect(&controller.folderChanges(), &FolderChanges::folderChangesApplied, [&] { ++applied; });
    double total = 0;
    for (auto _ : state) {
        applied = 0;
        QProcess copy;
        copy.start(QStringLiteral("cp"), QStringList(arriving) << sheet);
        copy.waitForFinished(-1);
        const Clock::time_point start = Clock::now();
        BenchApplication::waitUntil([&] { return controller.library()->photos().size() == photosPerFolder + 500; });
        const double milliseconds = BenchTiming::millisecondsSince(start);
        total += milliseconds;
        state.SetIterationTime(milliseconds / 1000);
        state.counters["updates"] = applied;
        state.PauseTiming();
        for (const QString &file : arriving)
            QFile::remove(sheet + QLatin1Char('/') + QFileInfo(file).fileName());
        BenchApplication::waitUntil([&] { return controller.library()->photos().size() == photosPerFolder; });
        state.ResumeTiming();
    }
    state.counters["after_last_file_ms"] = total / double(state.iterations());
}
BENCHMARK(MainWindowFolderBurst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
