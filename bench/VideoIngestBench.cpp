#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "Korvelo/IngestModel/Video/VideoIngestModel.h"
#include "Korvelo/IngestModel/Video/VideoReports.h"
#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "Platform/Settings/Defaults.h"
#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchTiming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>

// A videographer's day: 4 cards of 6 clips each, copied by the video ingest window's run
// (cards read, roll folders named, clips copied with verification) and by the photo
// ingest's run on the same files (planning, which reads the cards, included), in an order
// that turns from round to round, each from cards whose pages were dropped. The promise:
// the video run within 5% of the photo run ("photo/video" at least 0.95). Then the video
// run's reports, without a filmed clock, timed on their own ("reports_s", within 30 s).
//
// The clips are a camera's: 200 MB each (20 s of 1280 x 720 at 80 Mbit/s, noise being
// what a codec can't shrink), each its own file, 24 of them, 4.8 GB of cards and as much
// per way and round, removed after each. KV_BENCH_DIR picks the disk.

namespace {

constexpr int cards = 4;
constexpr int clipsPerCard = 6;

class VideoCards
{
public:
    VideoCards()
        : m_dir(BenchDisk::folderTemplate())
    {
        // One real clip, copied onto every card: the cards are read and reported on as a
        // camera's would be.
        const QString sample = filePath(QStringLiteral("sample.mp4"));
        m_made = BenchPeer::run(QStringLiteral("ffmpeg"),
                                {"-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "1280x720", "-r", "25",
                                 "-i", "/dev/urandom", "-t", "20", "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "80M",
                                 "-maxrate", "80M", "-bufsize", "80M", sample})
                     .has_value();
        for (int card = 0; card < cards; ++card) {
            const QString clips = folder(card) + QStringLiteral("/PRIVATE/M4ROOT/CLIP");
            QDir().mkpath(clips);
            for (int clip = 1; clip <= clipsPerCard; ++clip) {
                const QString file = clips + QStringLiteral("/C%1.MP4").arg(clip, 4, 10, QLatin1Char('0'));
                m_made = m_made && QFile::copy(sample, file);
                m_files.append(file);
            }
        }
        m_bytes = QFileInfo(sample).size() * cards * clipsPerCard;
        QFile::remove(sample);
    }

    bool made() const { return m_made; }
    qint64 bytes() const { return m_bytes; }
    QString folder(int card) const { return m_dir.filePath(QStringLiteral("CARD%1").arg(card)); }
    QStringList folders() const
    {
        QStringList all;
        for (int card = 0; card < cards; ++card)
            all.append(folder(card));
        return all;
    }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    void dropCaches() const
    {
        for (const QString &file : m_files)
            BenchDisk::dropCache(file);
    }

private:
    QTemporaryDir m_dir;
    QStringList m_files;
    bool m_made = false;
    qint64 m_bytes = 0;
};

// The run as the window starts it, until its copies are done; its reports go on in the
// model, which `running` keeps.
bool videoRun(const VideoCards &source, const QString &destination, std::unique_ptr<VideoIngestModel> &running)
{
    Defaults::standard().setValue(VideoIngestModel::Keys::ledger, destination + QStringLiteral(".ledger"));
    running = std::make_unique<VideoIngestModel>(source.folders());
    VideoIngestModel &model = *running;
    model.setProjectMode(false);
    model.setDestination(destination);
    model.setBackup(std::nullopt);
    const bool read = BenchApplication::waitUntil([&] {
        return std::all_of(model.cards().cbegin(), model.cards().cend(),
                           [](const VideoIngestModel::Card &card) { return card.files.has_value(); });
    });
    if (!read)
        return false;
    model.start();
    if (!model.running() || !BenchApplication::waitUntil([&] { return model.finished(); }))
        return false;
    return std::all_of(model.cards().cbegin(), model.cards().cend(), [](const VideoIngestModel::Card &card) {
        return card.progress && card.progress->state == SourceProgress::State::done;
    });
}

bool photoRun(const VideoCards &source, const QString &destination)
{
    const auto ledger = std::make_shared<IngestLedger>(destination + QStringLiteral(".ledger"));
    IngestSettings settings(destination, std::nullopt, QString(), RenameTemplate(), QStringLiteral("Bench"));
    settings.incremental = false;
    const auto run = IngestRun::create(IngestPlanner::plan(source.folders(), settings, *ledger), settings, ledger);
    bool finished = false;
    run->onFinished = [&](const std::optional<QString> &) { finished = true; };
    run->start();
    return BenchApplication::waitUntil([&] { return finished; });
}

} // namespace

static void BM_VideoIngestVsPhotoIngest(benchmark::State &state)
{
    BenchApplication::ensure();
    IngestServices services = IngestServices::current();
    services.videoReports = VideoReports::write;
    IngestServices::setCurrent(std::move(services));
    const VideoCards source;
    if (!source.made()) {
        state.SkipWithError("the clips could not be made; is ffmpeg installed?");
        return;
    }
    double reports = 0;
    std::unique_ptr<VideoIngestModel> running;
    const std::array<std::function<bool(const QString &)>, 2> ways{
        [&](const QString &to) { return videoRun(source, to, running); },
        [&](const QString &to) { return photoRun(source, to); },
    };
    const auto destination = [&](std::size_t way) { return source.filePath(QStringLiteral("way%1").arg(way)); };
    std::array<double, 2> seconds{};
    int round = 0;
    for (auto _ : state) {
        const double before = seconds[0];
        if (!BenchTiming::timeInTurn(
                round++, seconds, [&](std::size_t) { source.dropCaches(); },
                [&](std::size_t way) { return ways[way](destination(way)); },
                [&](std::size_t way) {
                    if (running) {
                        reports += BenchTiming::secondsOf(
                            [&] { BenchApplication::waitUntil([&] { return !running->writingReports(); }); });
                        running.reset();
                    }
                    QDir(destination(way)).removeRecursively();
                    QFile::remove(destination(way) + QStringLiteral(".ledger"));
                })) {
            state.SkipWithError("a run failed");
            break;
        }
        state.SetIterationTime(seconds[0] - before);
    }
    IngestServices::setCurrent(IngestServices::standIns());
    const double bytes = double(state.iterations()) * double(source.bytes());
    state.SetBytesProcessed(qint64(bytes));
    state.counters["photo/video"] = seconds[1] / seconds[0];
    state.counters["reports_s"] = reports / double(state.iterations());
}
BENCHMARK(BM_VideoIngestVsPhotoIngest)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
