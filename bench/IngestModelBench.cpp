#include "BenchApplication.h"
#include "BenchTiming.h"

#include "Korvelo/IngestModel/IngestModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Every change in an ingest window rebuilds its settings. In a project whose card folders
// already hold tens of thousands of copies, the build reads those folders; that reading
// must stay off the main thread. Measured: the main thread's share of a build (reading the
// model's values) and the time until the settings are ready (the worker's build).

namespace {

void touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// A project of 40 batch folders on day 1; the first holds 40 card folders of 750 copies.
Project project(const QString &root)
{
    FolderPlan plan;
    plan.parent = QStringLiteral("RAW");
    for (auto kind : {FolderPlan::Step::Kind::day, FolderPlan::Step::Kind::batch, FolderPlan::Step::Kind::card})
        plan.steps.append(FolderPlan::Step{QUuid::createUuid(), kind});
    Project made;
    made.name = QStringLiteral("Summit");
    made.firstDay = QDateTime::currentDateTime().addDays(-1);
    made.days = 3;
    made.folderPlan = plan;
    made.folder = root + QStringLiteral("/Summit");
    for (int batch = 1; batch <= 40; ++batch)
        QDir().mkpath(made.folder + QStringLiteral("/RAW/Day 1/%1").arg(batch, 2, 10, QLatin1Char('0')));
    for (int card = 1; card <= 40; ++card) {
        const QString folder = made.folder + QStringLiteral("/RAW/Day 1/01/Card %1 - Lead/DCIM").arg(card);
        QDir().mkpath(folder);
        for (int copy = 0; copy < 750; ++copy)
            touch(folder + QStringLiteral("/C%1_%2.NEF").arg(card).arg(copy));
    }
    return made;
}

QString card(const QString &root, const QString &name)
{
    const QString folder = root + u'/' + name + QStringLiteral("/DCIM/100NIKON");
    QDir().mkpath(folder);
    for (int shot = 0; shot < 5000; ++shot)
        touch(folder + QStringLiteral("/%1_%2.NEF").arg(name).arg(shot));
    return root + u'/' + name;
}

} // namespace

static void BM_IngestSettingsBuildOfABigProject(benchmark::State &state)
{
    BenchApplication::ensure();
    QTemporaryDir root;
    IngestModel::ignoreVolumes = true;
    IngestModel model;
    model.setProject(project(root.path()));
    model.setBatchTarget({{QStringLiteral("Day 1"), QStringLiteral("01")}});
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")})
        model.addSource(card(root.path(), name), false, std::nullopt);
    BenchApplication::waitUntil([&] {
        return std::all_of(model.sources().cbegin(), model.sources().cend(), [](const auto &s) { return s.files; });
    });
    double mainThread = 0;
    double ready = 0;
    for (auto _ : state) {
        IngestSettingsBuilder::Input input;
        mainThread += BenchTiming::secondsOf([&] { input = model.buildInput(); });
        ready += BenchTiming::secondsOf([&] { benchmark::DoNotOptimize(IngestSettingsBuilder::build(input)); });
    }
    state.counters["main_thread_ms"] = 1000 * mainThread / double(state.iterations());
    state.counters["settings_ready_ms"] = 1000 * (mainThread + ready) / double(state.iterations());
}
BENCHMARK(BM_IngestSettingsBuildOfABigProject)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The whole replan of the same project: the main thread's share (the snapshot, then the
// completion that publishes the plan with its batches, blockers and warnings; the work
// before the completion's first signal is value copies) and the time until the plan is
// published. Targets: under 16 ms of main thread, under 1 s to the plan.
static void BM_ReplanOfABigProject(benchmark::State &state)
{
    BenchApplication::ensure();
    QTemporaryDir root;
    IngestModel::ignoreVolumes = true;
    IngestModel model;
    model.setProject(project(root.path()));
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")})
        model.addSource(card(root.path(), name), false, std::nullopt);
    BenchApplication::waitUntil([&] {
        return std::all_of(model.sources().cbegin(), model.sources().cend(), [](const auto &s) { return s.files; })
            && model.newFiles() == 10000;
    });
    std::chrono::steady_clock::time_point completionStarted;
    double completion = 0;
    bool published = false;
    QObject::connect(&model, &IngestModel::offDatesChanged, [&] { completionStarted = std::chrono::steady_clock::now(); });
    QObject::connect(&model, &IngestModel::settingsChanged, [&] {
        completion += std::chrono::duration<double>(std::chrono::steady_clock::now() - completionStarted).count();
        published = true;
    });
    double snapshot = 0;
    double toPlan = 0;
    for (auto _ : state) {
        published = false;
        toPlan += BenchTiming::secondsOf([&] {
            snapshot += BenchTiming::secondsOf([&] { model.replan(); });
            BenchApplication::waitUntil([&] { return published; });
        });
    }
    const double runs = double(state.iterations());
    state.counters["main_thread_ms"] = 1000 * (snapshot + completion) / runs;
    state.counters["plan_published_ms"] = 1000 * toPlan / runs;
}
BENCHMARK(BM_ReplanOfABigProject)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
