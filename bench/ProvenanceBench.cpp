#include "bench/BenchApplication.h"
#include "bench/BenchImages.h"
#include "KorveloCore/ContentCredentials/Provenance.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The contact sheet asks every cell's photo whether it carries Content Credentials, on a
// background queue, before any full read: the quick checks must cost a few segment
// headers of a camera JPEG, never its image data. Run from a folder on the disk to be
// measured; the file stays in the page cache after the first pass.
static void BM_ProvenanceQuickChecks(benchmark::State &state)
{
    QTemporaryDir dir(QStringLiteral("korvelo-bench-XXXXXX"));
    const QString photo = BenchImages::cameraJpeg(dir.path(), true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Provenance::jpegHasJUMBFPublic(photo));
        benchmark::DoNotOptimize(Provenance::hasCredentials(photo));
    }
}
BENCHMARK(BM_ProvenanceQuickChecks)->Unit(benchmark::kMicrosecond);

// A full read of a photo without credentials: a cell's line "No Content Credentials".
static void BM_ProvenanceReadUnsigned(benchmark::State &state)
{
    BenchApplication::ensure(); // the trust files are found beside the executable
    QTemporaryDir dir(QStringLiteral("korvelo-bench-XXXXXX"));
    const QString photo = BenchImages::cameraJpeg(dir.path(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(Provenance::read(photo));
}
BENCHMARK(BM_ProvenanceReadUnsigned)->Unit(benchmark::kMicrosecond);
