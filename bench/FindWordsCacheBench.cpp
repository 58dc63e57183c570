#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchWidgets.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>

// A second find over the words in 10,000 photos reads no photo again: the folder's words
// cache answers for every one. Reported: the second find's time and how many photos it
// read ("reads", which must be 0).

namespace {

constexpr int searchedPhotos = 10'000;

void BM_SecondFindOverWords(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir shoot(BenchDisk::folderTemplate());
        for (int number = 0; number < searchedPhotos; ++number) {
            QFile raw(shoot.filePath(QStringLiteral("IMG_%1.NEF").arg(number, 5, 10, QLatin1Char('0'))));
            raw.open(QIODevice::WriteOnly);
            raw.write("raw");
        }
        GridView grid;
        MainController controller;
        controller.sheetDataSource().setGrid(&grid);
        controller.setLibrary(Library::make({shoot.path()}, false));
        std::atomic<int> reads = 0;
        // The reader returns "Welcome" for any path, so the files need no real picture and each
        // photo should match the query. The counter is atomic so that calls from several threads
        // at once would still be counted.
        controller.findCommands().readPhotoWords = [&reads](const QString &) {
            ++reads;
            return std::optional<QStringList>(QStringList{"Welcome"});
        };
        FindModel model(false);
        model.setQuery(FindQuery{.text = "welcome", .fields = {FindQuery::wordsInPhotos}});
        model.setSwitchToSelected(false);
        controller.findCommands().runFind(model, false);
        BenchApplication::waitUntil([&] { return !model.isBusy(); });
        // Clears the first find's count, and must come after the wait, as a reading still under
        // way would be charged to the second find.
        reads = 0;
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        controller.findCommands().runFind(model, false);
        BenchApplication::waitUntil([&] { return !model.isBusy(); });
        state.counters["seconds"] = double(clock.elapsed()) / 1000;
        state.counters["reads"] = reads.load();
        // No reads alone proves little, since a find that matched nothing would also have none, so
        // the result must show all 10,000 photos as well.
        if (reads != 0)
            state.SkipWithError("the second find read photos again");
        else if (model.result() != FindModel::found(searchedPhotos, 0))
            state.SkipWithError("the second find did not match every photo from its cache");
    }
}
BENCHMARK(BM_SecondFindOverWords)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
