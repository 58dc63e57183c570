#include "bench/BenchApplication.h"
#include "bench/BenchCameraShoot.h"
#include "bench/BenchDisk.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include "Korvelo/Output/PhotoPrint.h"
#include "Korvelo/Output/PrintRun.h"
#include "Korvelo/Output/SharedPrinter.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Metadata/PhotoInfo.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <exception>
#include <optional>

// A contact sheet of 300 camera JPEGs (24 MP, each its own file, cold) at 4 × 5 on A4,
// saved as a PDF the way the Print dialog's "Print to File" has the program do it: the
// print run's worker renders each photo fitted into 900 pixels as its page comes and
// paints the 15 pages into the file. Its floor is the same 300 renders alone, one after
// another on one thread, with nothing painted. The promise: the PDF within 1.5 times the
// renders (`vs_render`). Each round runs both, cold, in turn; the order turns each round.

namespace {

constexpr int printedPhotos = 300;

struct PrintedSheet
{
    PrintRun::Job job;
    QString pdf;
};

// The program's print run with its own printer, as Print makes it once the dialog has
// chosen a PDF file; true once the file is in place.
bool printedToPdf(const PrintedSheet &sheet)
{
    QPrinter &shared = SharedPrinter::printer();
    shared.setOutputFormat(QPrinter::PdfFormat);
    shared.setOutputFileName(sheet.pdf);
    shared.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    PrintRun run(sheet.job, SharedPrinter::forJob());
    std::optional<PrintRun::Outcome> outcome;
    QObject::connect(&run, &PrintRun::finished, [&](PrintRun::Outcome ended, const QString &) { outcome = ended; });
    run.start();
    BenchApplication::waitUntil([&] { return outcome.has_value(); });
    return outcome == PrintRun::Outcome::printed;
}

// Every photo rendered as the print renders it for its cell; true when all rendered.
bool renderedAlone(const PrintedSheet &sheet)
{
    const ExportSettings settings = PhotoPrint::renderSettings(sheet.job.settings);
    for (const Photo &photo : sheet.job.photos) {
        try {
            benchmark::DoNotOptimize(Exporter::render(photo, settings, std::nullopt));
        } catch (const std::exception &) {
            return false;
        }
    }
    return true;
}

} // namespace

static void BM_ContactSheetPrintOf300CameraPhotos(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made an application without widgets; run this one alone");
        return;
    }
    const std::optional<BenchCameraShoot::Shoot> shoot = BenchCameraShoot::fiveHundredWhole(state);
    if (!shoot)
        return;
    const QTemporaryDir out(BenchDisk::folderTemplate());
    PrintedSheet sheet{{PrintSettings{}, {}, {}}, out.filePath(QStringLiteral("Contact Sheet.pdf"))};
    for (const QString &file : shoot->files.first(printedPhotos)) {
        sheet.job.photos.append(Photo(file));
        sheet.job.contexts.append(Variables::Context(file, PhotoInfo{}));
    }
    enum Way { print, render };
    std::array<double, 2> seconds{};
    qint64 pdfBytes = 0;
    int round = 0;
    for (auto _ : state) {
        const bool done = BenchTiming::timeInTurn(
            round++, seconds, [&](std::size_t) { BenchCameraShoot::dropCache(*shoot); },
            [&](std::size_t way) { return way == print ? printedToPdf(sheet) : renderedAlone(sheet); },
            [&](std::size_t way) {
                if (way == print)
                    pdfBytes = QFile(sheet.pdf).size();
                QFile::remove(sheet.pdf);
            });
        if (!done) {
            state.SkipWithError("the print or a render failed");
            return;
        }
    }
    const double rounds = double(state.iterations());
    state.counters["print_s"] = seconds[print] / rounds;
    state.counters["render_s"] = seconds[render] / rounds;
    state.counters["vs_render"] = seconds[print] / seconds[render];
    state.counters["pdf_mb"] = double(pdfBytes) / 1e6;
}
BENCHMARK(BM_ContactSheetPrintOf300CameraPhotos)->Unit(benchmark::kSecond)->Iterations(2);
