#include "bench/BenchCameraShoot.h"
#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchTiming.h"
#include "KorveloCore/Metadata/CullWrite.h"
#include "KorveloCore/Photos/Photo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int starredPhotos = 60;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything the setup wrote on its way to the disk, so that no flush of it lands among
// the timed writes.
void settle(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

} // namespace

// A star on a camera JPEG, which keeps its rating inside, as the sheet writes it
// (CullWrite): the photo read, its XMP packet patched, its one-time safety copy kept, the
// whole photo written again through a flushed temporary, checked and renamed over it, the
// folder flushed. Each star goes to a photo of its own, as a photographer steps through a
// shoot, on camera JPEGs of real size whose pages are in the cache (the photo was just
// shown). Each star is paired with the same bytes written by hand beside it with the same
// durability (write, fsync, rename over a photo of the same size, fsync of the folder),
// the two taking turns at going first. The promise: a 95th percentile within 1.2 times
// the bare write's (`p95_vs_bare`). KV_BENCH_DIR picks the disk (default /var/tmp).
static void BM_StarOnCameraJpeg(benchmark::State &state)
{
    QString why;
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::made(starredPhotos, starredPhotos, 1536 * 1024, why);
    if (!shoot) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QStringList starred = BenchCameraShoot::copies(shoot->files, dir.filePath(QStringLiteral("shoot")));
    QStringList bare = BenchCameraShoot::copies(shoot->files, dir.filePath(QStringLiteral("by hand")));
    if (starred.size() != starredPhotos || bare.size() != starredPhotos) {
        state.SkipWithError("could not copy the shoot");
        return;
    }
    const QString backups = dir.filePath(QStringLiteral("Sidecar backups"));
    QDir().mkpath(backups);
    settle(dir.path());
    const ColorClasses classes = ColorClasses::pm6Qel();
    std::vector<double> stars;
    std::vector<double> byHand;
    int photo = 0;
    for (auto _ : state) {
        if (photo == starredPhotos) {
            state.SkipWithError("more iterations than photos");
            return;
        }
        const Photo shown(starred[photo]);
        const QByteArray barePath = QFile::encodeName(bare[photo]);
        const int rating = 1 + photo % 5;
        bool replaced = true;
        const auto star = [&] {
            stars.push_back(1000 * BenchTiming::secondsOf([&] {
                CullWrite::write(shown, XMP::Fields{}, XMP::Fields{rating, 0, false}, classes, backups);
            }));
        };
        const auto starByHand = [&] {
            state.PauseTiming();
            // The bytes the star wrote, or the photo's own before it.
            const QByteArray bytes = readAll(shown.url());
            state.ResumeTiming();
            byHand.push_back(1000 * BenchTiming::secondsOf([&] {
                replaced = BenchPeer::replaceByHand(barePath, bytes, BenchPeer::FolderFlush::done);
            }));
        };
        if (photo % 2 == 0) {
            star();
            starByHand();
        } else {
            starByHand();
            star();
        }
        ++photo;
        if (!replaced) {
            state.SkipWithError("the bare write failed");
            return;
        }
    }
    state.counters["file_MB"] = double(QFileInfo(starred.first()).size()) / 1e6;
    state.counters["p50_ms"] = BenchTiming::percentile(stars, 0.50);
    state.counters["p95_ms"] = BenchTiming::percentile(stars, 0.95);
    state.counters["bare_p50_ms"] = BenchTiming::percentile(byHand, 0.50);
    state.counters["bare_p95_ms"] = BenchTiming::percentile(byHand, 0.95);
    state.counters["p95_vs_bare"] = BenchTiming::percentile(stars, 0.95) / BenchTiming::percentile(byHand, 0.95);
}
BENCHMARK(BM_StarOnCameraJpeg)->Unit(benchmark::kMillisecond)->Iterations(starredPhotos);
