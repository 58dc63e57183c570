/*
 * Measures one progress update of the wizard with eight cards, without copying anything. The cards
 * are folders with an empty DCIM, added to a real model that the wizard view shows. Once the model
 * has read them all, each iteration signals a change, hands every row a source with made-up
 * progress and processes the events that follow. The average time per update is reported as
 * update_ms.
 */
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Wizard/CardsStep.h"
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"
#include "Korvelo/IngestWindow/Wizard/WizardCardRow.h"
#include "bench/BenchApplication.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The ingest wizard's promise: with 8 cards copying, one progress update (every tile and
// the footer redrawn, what changed repainted) takes under 4 ms of main-thread time.
namespace {

// Progress that differs from one step to the next: step 8 gives 8 files and 320 MB. Files wrap at
// 1,500 steps and bytes at 1,600, so neither passes its total. The cast to qint64 comes before the
// multiplication because the product outgrows 32 bits from step 54.
SourceProgress copying(int step)
{
    SourceProgress progress;
    progress.state = SourceProgress::State::copying;
    progress.filesTotal = 1500;
    progress.copied = step % 1500;
    progress.bytesTotal = 64'000'000'000;
    progress.bytesDone = qint64(step) * 40'000'000 % progress.bytesTotal;
    return progress;
}

} // namespace

static void BM_IngestWizardProgressUpdateOf8Cards(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made an application without widgets");
        return;
    }
    IngestModel::ignoreVolumes = true;
    QTemporaryDir root;
    Project project;
    project.name = QStringLiteral("Festival");
    project.firstDay = QDateTime(QDate(2025, 6, 13), QTime(0, 0));
    project.folder = root.filePath(QStringLiteral("Festival"));
    QDir().mkpath(project.folder);
    IngestModel model;
    model.setProject(project);
    for (int card = 1; card <= 8; ++card) {
        const QString folder = root.filePath(QStringLiteral("CARD_%1").arg(card));
        QDir().mkpath(folder + QStringLiteral("/DCIM"));
        model.addSource(folder, false, std::nullopt);
    }
    IngestWizardView wizard(model);
    wizard.resize(1360, 860);
    // A source's files stay unset until its card has been read; waiting here keeps that reading
    // out of the timed loop.
    if (!BenchApplication::waitUntil([&] {
            const auto &sources = model.sources();
            return std::all_of(sources.cbegin(), sources.cend(), [](const IngestSource &s) { return s.files.has_value(); });
        }, std::chrono::seconds(30))) {
        state.SkipWithError(("the cards were not read: " + QString::number(model.sources().size()).toStdString()).c_str());
        return;
    }
    const QList<WizardCardRow *> rows = wizard.cardsStep()->rows();
    // The first layout and paint of the window happen here, before timing starts.
    wizard.show();
    QCoreApplication::processEvents();
    int step = 0;
    double seconds = 0;
    for (auto _ : state) {
        ++step;
        seconds += BenchTiming::secondsOf([&] {
            // A progress callback changes the sources: each tile is redrawn from its
            // source (as the cards step does) and the footer reads the model again.
            emit model.backupStatusChanged();
            for (qsizetype i = 0; i < rows.size(); ++i) {
                // A copy, so the model's own source keeps its real progress. Rows and sources are
                // paired by index, and adding the index to the step makes the eight tiles differ.
                IngestSource source = model.sources().at(i);
                source.progress = copying(step + int(i));
                rows[i]->show(source);
            }
            QCoreApplication::processEvents(); // the repaint of what changed
        });
    }
    state.counters["update_ms"] = 1000 * seconds / double(state.iterations());
    IngestModel::ignoreVolumes = false;
}
BENCHMARK(BM_IngestWizardProgressUpdateOf8Cards)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
