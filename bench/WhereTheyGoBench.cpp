/*
 * Times how long the folder tree view takes to put a large tree on screen and to repaint it when
 * one day is left out. bigTree builds the rows; Shown hands them to the view and paints at once.
 * Both benchmarks check for the widget application before building a Shown, and show the widget
 * before the timed part, because Qt skips repaint() on a hidden widget.
 */
#include "Korvelo/IngestWindow/WhereTheyGo/WhereTheyGoView.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The where-they-go view's promise: a tree of 3,000 folders is on screen in under 50 ms,
// and a tick (the replanned tree comes back with one day's folders left out) is repainted
// in under 8 ms of main-thread time.
namespace {

// 10 days of 30 batches of 10 camera folders, minus nothing: 3,010 rows.
FolderTree bigTree(const QString &leftOutDay = {})
{
    using State = FolderTree::Row::State;
    FolderTree tree{QStringLiteral("Festival"), {}};
    for (int day = 1; day <= 10; ++day) {
        const QString dayPath = QStringLiteral("Day %1").arg(day);
        // Compares whole names, so "Day 1" doesn't match "Day 10". The day's 301 rows (1 day, 30
        // batches, 270 cameras) stay in the tree and only carry the flag.
        const bool dayOut = dayPath == leftOutDay;
        tree.rows.append({dayPath, dayPath, 0, State::addingTo, 0, 300, day == 10, dayOut, dayOut, {}});
        for (int batch = 1; batch <= 30; ++batch) {
            const QString name = QStringLiteral("%1 Stage").arg(batch, 2, 10, QLatin1Char('0'));
            const QString batchPath = dayPath + u'/' + name;
            tree.rows.append({batchPath, name, 1, State::created, 0, 10, batch == 30, dayOut, false, {day != 10}});
            for (int camera = 1; camera <= 9; ++camera) {
                const QString folder = QStringLiteral("Camera %1 (R5 %2)").arg(camera).arg(1000 + camera);
                // The closing flags, one for each level above, are true while that ancestor has
                // later siblings: a camera under Day 3, batch 30 gets {true, false}.
                tree.rows.append({batchPath + u'/' + folder, folder, 2, State::created, 0, 1, camera == 9, dayOut,
                                  false, {day != 10, batch != 30}});
            }
        }
    }
    return tree;
}

struct Shown
{
    QTemporaryDir root;
    Project project;
    WhereTheyGoView view;

    Shown()
    {
        project.name = QStringLiteral("Festival");
        project.folder = root.filePath(QStringLiteral("Festival"));
        QDir().mkpath(project.folder);
        view.resize(640, 720);
    }

    void show(const FolderTree &tree)
    {
        view.setContent(project, tree, 3000, {[](const QString &, bool) {}, [] {}, [] {}});
        // repaint() paints before it returns, where update() would only queue the paint.
        view.list()->viewport()->repaint();
    }
};

} // namespace

static void BM_WhereTheyGoShowsA3000RowTree(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made an application without widgets");
        return;
    }
    const FolderTree tree = bigTree();
    double seconds = 0;
    for (auto _ : state) {
        Shown shown;
        shown.view.show();
        // Handles the events of showing the view before its tree is set, which keeps them out of
        // the timed part.
        QCoreApplication::processEvents();
        seconds += BenchTiming::secondsOf([&] {
            shown.show(tree);
            QCoreApplication::processEvents();
        });
    }
    state.counters["rows"] = double(tree.rows.size());
    // Covers the timed part only; the benchmark's own time also includes building and destroying
    // each Shown.
    state.counters["show_ms"] = 1000 * seconds / double(state.iterations());
}
BENCHMARK(BM_WhereTheyGoShowsA3000RowTree)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

static void BM_WhereTheyGoRepaintsATick(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made an application without widgets");
        return;
    }
    const FolderTree ticked = bigTree();
    const FolderTree unticked = bigTree(QStringLiteral("Day 1"));
    Shown shown;
    shown.view.show();
    shown.show(ticked);
    QCoreApplication::processEvents();
    bool out = false;
    double seconds = 0;
    for (auto _ : state) {
        // The full tree is already on screen, so the first pass flips to the other one and every
        // pass brings a change.
        out = !out;
        seconds += BenchTiming::secondsOf([&] {
            shown.show(out ? unticked : ticked);
            QCoreApplication::processEvents();
        });
    }
    state.counters["tick_ms"] = 1000 * seconds / double(state.iterations());
}
BENCHMARK(BM_WhereTheyGoRepaintsATick)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
