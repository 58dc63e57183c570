#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchShoot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The facts read of a contact sheet of 50,000 RAW photos with sidecars, as the program
// opens one: the scan, the culling read and then every photo's capture facts, with the
// sidecar's corrected capture time and position read by the capture-time tools. The
// promise: at most 0.5 ms of processor time a photo (the whole process's, user and
// system), spread over the cores, so that 50,000 photos have their facts within 10 s on
// 8 cores. The floor beside it, in the same run and cache state: what no facts read can
// skip, each photo's stat and its head read with open, fstat, read and close, on as many
// threads. The photos are small real Canon CR2 files (the camera sample, each its own file
// with its own capture time) made once under KV_BENCH_DIR and kept between runs; the
// first run reads them with their pages dropped from the cache, the second warm.
namespace {

using Clock = std::chrono::steady_clock;

constexpr int photos = 50000;
const QByteArray sampleTime("2005:08:03 18:59:18");

QString shootFolder()
{
    return BenchDisk::root() + QStringLiteral("/korvelo-sheet-facts-%1").arg(photos);
}

QString photoPath(const QString &folder, int photo)
{
    return folder + QStringLiteral("/photos/IMG_%1.CR2").arg(photo, 5, 10, QLatin1Char('0'));
}

QString sidecarPath(const QString &folder, int photo)
{
    return folder + QStringLiteral("/photos/IMG_%1.xmp").arg(photo, 5, 10, QLatin1Char('0'));
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Photo `photo`'s file: the sample with its three capture times moved on by `photo`
// seconds, the same length, so every offset in the file stays right.
QByteArray cr2Of(const QByteArray &sample, int photo)
{
    const QDateTime first = QDateTime::fromString(QString::fromLatin1(sampleTime), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    QByteArray bytes = sample;
    return bytes.replace(sampleTime, first.addSecs(photo).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1());
}

// The shoot, made first when its mark of completion is missing; false when it could not be.
bool madeShoot(const QString &folder)
{
    const QString mark = folder + QStringLiteral("/.made");
    if (QFileInfo::exists(mark))
        return true;
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder + QStringLiteral("/photos")))
        return false;
    QFile sample(QStringLiteral(KORVELO_CAMERA_SAMPLES "/CanonRaw.cr2"));
    if (!sample.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = sample.readAll();
    for (int photo = 0; photo < photos; ++photo) {
        if (!write(photoPath(folder, photo), cr2Of(bytes, photo)) || !write(sidecarPath(folder, photo), BenchShoot::sidecarText(photo)))
            return false;
    }
    return write(mark, QByteArray());
}

void dropCache(const QString &folder)
{
    for (int photo = 0; photo < photos; ++photo) {
        BenchDisk::dropCache(photoPath(folder, photo));
        BenchDisk::dropCache(sidecarPath(folder, photo));
    }
}

// The processor time of the whole process so far, user and system, in milliseconds.
double processorMilliseconds()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Moment
{
    Clock::time_point wall = Clock::now();
    double processor = processorMilliseconds();
};

// The floor's work on every photo, spread over the machine's threads; the moment it ends.
Moment floorRead(const QString &folder)
{
    constexpr qsizetype headBytes = 64 * 1024;
    std::vector<QByteArray> paths;
    paths.reserve(photos);
    for (int photo = 0; photo < photos; ++photo)
        paths.push_back(QFile::encodeName(photoPath(folder, photo)));
    std::atomic<int> next = 0;
    std::atomic<qint64> bytes = 0;
    const auto read = [&] {
        const auto head = std::make_unique_for_overwrite<char[]>(headBytes);
        for (int photo = next++; photo < photos; photo = next++) {
            struct stat status = {};
            ::stat(paths[photo].constData(), &status);
            const int fd = ::open(paths[photo].constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            ::fstat(fd, &status);
            bytes += ::read(fd, head.get(), size_t(std::min<qint64>(status.st_size, headBytes)));
            ::close(fd);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned thread = 0; thread < std::max(1u, std::thread::hardware_concurrency()); ++thread)
        threads.emplace_back(read);
    for (std::thread &thread : threads)
        thread.join();
    benchmark::DoNotOptimize(bytes.load());
    return Moment();
}

void BM_SheetFactsOf50000Photos(benchmark::State &state)
{
    BenchApplication::ensure();
    const bool cold = state.range(0) != 0;
    const QString folder = shootFolder();
    if (!madeShoot(folder)) {
        state.SkipWithError("the shoot could not be made from the Canon RAW sample");
        return;
    }
    LibraryServices services = LibraryServices::standIns();
    services.useCaptureTools();
    LibraryServices::setCurrent(services);
    Moment opened, culled, read, floorStart, floorEnd;
    qsizetype dated = 0;
    for (auto _ : state) {
        if (cold)
            dropCache(folder);
        opened = Moment();
        const std::shared_ptr<Library> library = Library::make({folder + QStringLiteral("/photos")}, false);
        bool facts = false;
        library->onMetadataReady = [&] { culled = Moment(); };
        library->onInfoReady = [&] { facts = true; };
        if (!BenchApplication::waitUntil([&] { return facts; })) {
            state.SkipWithError("the facts were not read within ten minutes");
            return;
        }
        read = Moment();
        dated = std::count_if(library->infos().begin(), library->infos().end(),
                              [](const std::optional<PhotoInfo> &info) { return info && info->captureDate; });
        if (cold)
            dropCache(folder);
        floorStart = Moment();
        floorEnd = floorRead(folder);
    }
    const auto seconds = [](const Moment &from, const Moment &to) { return std::chrono::duration<double>(to.wall - from.wall).count(); };
    const double factsProcessor = (read.processor - culled.processor) / photos;
    state.counters["facts_cpu_ms_per_photo"] = factsProcessor;
    state.counters["facts_s"] = seconds(culled, read);
    state.counters["open_cpu_ms_per_photo"] = (read.processor - opened.processor) / photos;
    state.counters["open_s"] = seconds(opened, read);
    state.counters["vs_target"] = factsProcessor / 0.5;
    const double floorProcessor = (floorEnd.processor - floorStart.processor) / photos;
    state.counters["floor_cpu_ms_per_photo"] = floorProcessor;
    state.counters["floor_s"] = seconds(floorStart, floorEnd);
    state.counters["vs_floor"] = factsProcessor / floorProcessor;
    // Shows that the read found every file's own capture time.
    state.counters["with_capture_time"] = double(dated);
}
BENCHMARK(BM_SheetFactsOf50000Photos)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
