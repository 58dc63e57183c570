#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "bench/BenchApplication.h"
#include "bench/BenchShoot.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

// The memory a contact sheet of 50,000 photos holds once it is shown and every photo's
// culling fields and capture facts are read: at most 2 KB a photo. The photos are RAW files
// with sidecars, each read like a camera's (see BenchShoot). The window stays
// hidden: the thumbnails the grid would load are a bounded cache of their own, not a cost
// per photo. Besides the whole, the counters give what the scan's photo list alone holds.
namespace {

constexpr int sheetPhotos = 50000;

size_t heapBytes()
{
    ::malloc_trim(0);
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_SheetMemoryPerPhoto(benchmark::State &state)
{
    const QString folder = BenchShoot::shootForSheet(state, sheetPhotos);
    if (folder.isEmpty())
        return;
    double sheetBytes = 0, scanBytes = 0;
    for (auto _ : state) {
        size_t before = heapBytes();
        {
            const QList<Photo> scanned = PhotoScanner::scan(folder);
            scanBytes = double(heapBytes() - before) / sheetPhotos;
        }
        MainController controller;
        controller.setQuiet(true);
        controller.sheetTabs().newTab();
        before = heapBytes();
        controller.sheetTabs().open({folder}, false, false, false, false);
        const bool read = BenchApplication::waitUntil(
            [&] { return controller.library() && controller.library()->isMetadataReady() && BenchShoot::everyFactRead(*controller.library(), sheetPhotos); },
            std::chrono::minutes(5));
        if (!read) {
            state.SkipWithError("the sheet's facts were not read");
            return;
        }
        controller.library()->mergeMetadata();
        sheetBytes = double(heapBytes() - before) / sheetPhotos;
    }
    state.counters["bytes_per_photo"] = sheetBytes;
    state.counters["scan_bytes_per_photo"] = scanBytes;
    state.counters["vs_target"] = sheetBytes / 2048;
}
BENCHMARK(BM_SheetMemoryPerPhoto)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
