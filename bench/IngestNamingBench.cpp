/*
 * Times the naming work for one shot in two separate loops: one asks a folder plan for a photo's
 * folders, the other asks the ingest settings for a job folder name and a file name. Both build
 * their inputs before the loop and then change only the capture time and, for file names, the
 * sequence number. Nothing here creates a file; the paths are only text.
 */
#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Ingest/Settings/IngestSettings.h"

#include <benchmark/benchmark.h>

// Ingest planning names every shot of every card: its folder under the project's plan,
// its job folder, and its file name. These are the costs per shot.

static void BM_FolderPlanPathPerShot(benchmark::State &state)
{
    using Kind = FolderPlan::Step::Kind;
    FolderPlan plan;
    plan.parent = QStringLiteral("RAWS");
    for (const Kind kind : {Kind::date, Kind::person, Kind::card, Kind::locked, Kind::rated})
        plan.steps.append(FolderPlan::Step{QUuid::createUuid(), kind, QString(), 2, true});
    FolderPlan::Photo photo{.captureDate = QDateTime::currentDateTimeUtc(),
                            .day = QStringLiteral("Day 2"),
                            .owner = QStringLiteral("Shooter B"),
                            .batch = QStringLiteral("Ceremony"),
                            .camera = QStringLiteral("Shooter B Camera A"),
                            .card = 3};
    for (auto _ : state) {
        // Moving the time on by a second gives every call a new input, and the date itself changes
        // at least once in 86,400 iterations.
        photo.captureDate = photo.captureDate.addSecs(1);
        benchmark::DoNotOptimize(plan.folders(photo));
    }
}
BENCHMARK(BM_FolderPlanPathPerShot)->Unit(benchmark::kMicrosecond);

static void BM_JobFolderAndNamePerShot(benchmark::State &state)
{
    IngestSettings settings(QStringLiteral("/media/main"), std::nullopt, QStringLiteral("Summit"),
                            RenameTemplate(QStringLiteral("{date}_{time}_{job}_{seq}")), QStringLiteral("Summit"));
    settings.layout = IngestSettings::Layout::datedJob;
    settings.dayOne = QDateTime::currentDateTimeUtc();
    // Dereferences dayOne, so it has to come after the line that sets it.
    settings.span = IngestSettings::Span{*settings.dayOne, 3};
    SourceFile file;
    file.url = QStringLiteral("/media/card/DCIM/100CANON/IMG_0001.CR3");
    file.captureDate = *settings.dayOne;
    int seq = 0;
    for (auto _ : state) {
        file.captureDate = file.captureDate.addSecs(7);
        benchmark::DoNotOptimize(settings.jobFolderName(file.captureDate, 0));
        // The sequence number is raised before use, so the first name is rendered with 1.
        benchmark::DoNotOptimize(settings.renameTemplate.render(file, ++seq, settings.job, std::nullopt, std::nullopt, {}));
    }
}
BENCHMARK(BM_JobFolderAndNamePerShot)->Unit(benchmark::kMicrosecond);
