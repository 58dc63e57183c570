#include "Korvelo/FolderOrganiser/Organiser.h"
#include "Korvelo/FolderOrganiser/Tree.h"

#include <benchmark/benchmark.h>

// The organiser's preview tree is rebuilt at every redraw and keystroke, with the paths
// the model compares to make new folders glow. Target: the example big conference's tree
// and its paths under 0.5 ms.

static void BM_OrganiserTreeOfTheBigConference(benchmark::State &state)
{
    const FO::Setup &answers = FO::Setup::bigConference();
    for (auto _ : state)
        benchmark::DoNotOptimize(FO::Organiser::paths(FO::Tree::build(answers), QString()));
}
BENCHMARK(BM_OrganiserTreeOfTheBigConference)->Unit(benchmark::kMicrosecond);
