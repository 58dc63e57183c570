#include "KorveloCore/Ingest/FolderPlan.h"

#include <benchmark/benchmark.h>

// Ingest planning places every shot of every card by the plan: the cost per shot of a
// typical plan (date, photographer, card, locked, rated).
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
        photo.captureDate = photo.captureDate.addSecs(1);
        benchmark::DoNotOptimize(plan.folders(photo));
    }
}
BENCHMARK(BM_FolderPlanPathPerShot)->Unit(benchmark::kMicrosecond);
