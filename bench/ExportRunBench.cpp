#include "bench/BenchCameraShoot.h"
#include "bench/BenchDisk.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include "Korvelo/MainWindow/FeatureCommands/ExportCommand.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// A photo export's run, in its two halves. The start (BM_ExportRunStart) is what the main
// thread works out before any picture is made for 200 photos: destinations under a
// filled subfolder template (each photo's folder asked whether a project sends it
// elsewhere), numbered names, watermark texts and IPTC values with the metadata template
// applied; the goal is under 200 ms ("vs_goal" is 200 ms over ours: 1 or more meets it).
// The throughput (BM_ExportRunThroughput) is the run's writing half against its peer,
// the export engine's render and write alone into one folder, over 24 distinct
// 24-megapixel camera JPEGs of natural photographs (BenchCameraShoot) exported as
// 2048-pixel JPEGs, every source dropped from the cache before each method, the two in
// alternating order; "vs_engine" is the engine's time over the run's (the goal is 0.9 or
// more).
namespace {

// Numbered names from the headline, the watermark and the metadata template filled for
// each photo; with a folder the files go there, else into a subfolder beside each photo
// named from its metadata.
ExportJob benchJob(const std::optional<QString> &folder)
{
    ExportJob job;
    job.location = folder ? ExportJob::Location::Folder : ExportJob::Location::Subfolder;
    job.folderPath = folder;
    job.subfolder = QStringLiteral("{year4}/{headline}");
    job.renameOn = true;
    job.rename = QStringLiteral("{headline}_{seqn}");
    job.watermarkOn = true;
    job.watermark.text = QStringLiteral("© {byline} {year4}");
    job.applyTemplate = true;
    job.settings.scaling = ExportSettings::Scaling::Fit;
    job.settings.fitBox = 2048;
    return job;
}

QList<Variables::Context> contextsOf(const QList<Photo> &photos)
{
    QList<Variables::Context> contexts;
    for (const Photo &photo : photos) {
        Variables::Context context(photo.url(), PhotoInfo());
        context.iptc = {{QStringLiteral("Headline"), QStringLiteral("First dance")},
                        {QStringLiteral("By-line"), QStringLiteral("Ann Example")},
                        {QStringLiteral("Keywords"), QStringLiteral("wedding, dance, evening")}};
        contexts.append(context);
    }
    return contexts;
}

void useBenchTemplate()
{
    MetadataTemplate global;
    global.values = {{QStringLiteral("Credit"), QStringLiteral("Studio Example")},
                     {QStringLiteral("Caption-Abstract"), QStringLiteral("{headline} at {city|the hall}")}};
    global.apply = {QStringLiteral("Credit"), QStringLiteral("Caption-Abstract")};
    MetadataTemplate::setGlobal(global);
}

void dropAll(const QList<Photo> &photos)
{
    for (const Photo &photo : photos)
        BenchDisk::dropCache(photo.url());
}

} // namespace

static void BM_ExportRunStart(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    QList<Photo> photos;
    for (int i = 0; i < 200; ++i)
        photos.append(Photo(dir.filePath(QStringLiteral("shoot/IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0')))));
    const QList<Variables::Context> contexts = contextsOf(photos);
    const ExportJob job = benchJob(std::nullopt);
    useBenchTemplate();
    double seconds = 0;
    for (auto _ : state) {
        const double taken = BenchTiming::secondsOf([&] {
            benchmark::DoNotOptimize(ExportCommand::planPhotos(job, photos, contexts, std::nullopt, {}).items.size());
        });
        seconds += taken;
        state.SetIterationTime(taken);
    }
    state.counters["vs_goal"] = 0.2 / (seconds / double(state.iterations()));
    Defaults::standard().remove(MetadataTemplate::key);
    Defaults::standard().remove(QString::fromLatin1(SequenceNumber::key));
}
BENCHMARK(BM_ExportRunStart)->Unit(benchmark::kMillisecond)->UseManualTime();

static void BM_ExportRunThroughput(benchmark::State &state)
{
    // The watermark's text is laid out with the desktop's fonts.
    BenchWidgets::application();
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::fiveHundredWhole(state);
    if (!shoot)
        return;
    QTemporaryDir dir(BenchDisk::folderTemplate());
    // Distinct photos of their own, copied: the run's names and metadata land beside them.
    QList<Photo> photos;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    for (const QString &copy : BenchCameraShoot::copies(shoot->files.mid(0, 24), folder))
        photos.append(Photo(copy));
    if (photos.size() != 24) {
        state.SkipWithError("could not copy the photos");
        return;
    }
    const QList<Variables::Context> contexts = contextsOf(photos);
    useBenchTemplate();
    double runSeconds = 0;
    double engineSeconds = 0;
    bool engineFirst = false;
    int round = 0;
    for (auto _ : state) {
        const QString runFolder = dir.filePath(QStringLiteral("run %1").arg(round));
        const QString engineFolder = dir.filePath(QStringLiteral("engine %1").arg(round));
        ++round;
        const auto run = [&] {
            const ExportCommand::PhotoRun planned =
                ExportCommand::planPhotos(benchJob(runFolder), photos, contexts, std::nullopt, {});
            benchmark::DoNotOptimize(
                PhotoExport::run(planned.items, planned.settings, false, Volumes::shared()).written.size());
        };
        const auto engine = [&] {
            ExportSettings settings = benchJob(engineFolder).settings;
            settings.watermark = Watermark{};
            QDir().mkpath(engineFolder);
            for (const Photo &photo : photos) {
                const QString target = QDir(engineFolder).filePath(photo.name());
                Exporter::write(Exporter::render(photo, settings, QStringLiteral("© Ann Example 2026")), target,
                                photo, settings, contexts.first().iptc);
            }
        };
        dropAll(photos);
        const double first = engineFirst ? BenchTiming::secondsOf(engine) : BenchTiming::secondsOf(run);
        dropAll(photos);
        const double second = engineFirst ? BenchTiming::secondsOf(run) : BenchTiming::secondsOf(engine);
        const double ours = engineFirst ? second : first;
        runSeconds += ours;
        engineSeconds += engineFirst ? first : second;
        state.SetIterationTime(ours);
        engineFirst = !engineFirst;
        QDir(runFolder).removeRecursively();
        QDir(engineFolder).removeRecursively();
    }
    state.counters["photos"] = double(photos.size());
    state.counters["vs_engine"] = engineSeconds / runSeconds;
    Defaults::standard().remove(MetadataTemplate::key);
    Defaults::standard().remove(QString::fromLatin1(SequenceNumber::key));
}
BENCHMARK(BM_ExportRunThroughput)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
