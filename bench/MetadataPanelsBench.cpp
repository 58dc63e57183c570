#include "Korvelo/MetadataWindows/Credentials/CredentialsModel.h"
#include "Korvelo/MetadataWindows/Credentials/CredentialsView.h"
#include "Korvelo/MetadataWindows/Find/SpotlightResultsView.h"
#include "Korvelo/MetadataWindows/Find/SpotlightSearch.h"
#include "bench/BenchApplication.h"
#include "bench/BenchWidgets.h"

#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

// Answers at once with a fixed list, as an index does once it has gathered.
class AnsweringIndex : public DesktopSearch
{
public:
    std::unique_ptr<Query> start(const QStringList &, std::function<void(const Answer &)> answered) override
    {
        pending = std::move(answered);
        struct Handle : Query
        {
            void stop() override {}
        };
        return std::make_unique<Handle>();
    }
    std::function<void(const Answer &)> pending;
};

} // namespace

// Target: a search of 2000 hits listed, sorted and shown in the panel within 1 s of the
// index answering.
static void BM_SearchListsTwoThousandHits(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    DesktopSearch::Answer answer;
    for (int index = 0; index < int(DesktopSearch::limit); ++index)
        answer.items.append({QStringLiteral("/shoots/Day %1/IMG_%2.JPG").arg(index % 37).arg(2000 - index, 4, 10, QLatin1Char('0')),
                             index % 50 == 0});
    AnsweringIndex index;
    SpotlightSearch search(index);
    SpotlightResultsView view(search);
    view.resize(520, 560);
    view.show();
    for (auto _ : state) {
        search.run(QStringLiteral("wedding"));
        index.pending(answer);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * DesktopSearch::limit);
}
BENCHMARK(BM_SearchListsTwoThousandHits)->Unit(benchmark::kMillisecond);

// Target: moving the selection over 50 photos with the credentials panel open never holds
// the main thread: each step returns at once (the checks run on the pool) and the slowest
// step is reported as "slowest_step_ms", to stay well under one frame.
static void BM_CredentialsFollowFiftyPhotos(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    // A slow check, as a large file on a slow disk is.
    CredentialsModel model([](const QString &) {
        QThread::msleep(20);
        return Provenance::Report(Provenance::State::none);
    });
    CredentialsView view(model);
    view.show();
    double slowest = 0;
    for (auto _ : state) {
        for (int photo = 0; photo < 50; ++photo) {
            QElapsedTimer step;
            step.start();
            model.load(QStringLiteral("/shoots/Day 1/IMG_%1.JPG").arg(photo, 4, 10, QLatin1Char('0')));
            QCoreApplication::processEvents();
            slowest = std::max(slowest, step.nsecsElapsed() / 1e6);
        }
        BenchApplication::waitUntil([&] { return !model.isBusy(); });
    }
    QThreadPool::globalInstance()->waitForDone();
    state.counters["slowest_step_ms"] = slowest;
}
BENCHMARK(BM_CredentialsFollowFiftyPhotos)->Unit(benchmark::kMillisecond);
