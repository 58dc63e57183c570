/*
 * Measures one find over captions in sidecar files, and how evenly the main thread keeps ticking
 * meanwhile. The photos are made once, a library is built on them and its metadata waited for, and
 * the clock and a repeating timer start just before the find. A wrong count is reported first,
 * then a late answer, then too long a gap between ticks.
 */
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchWidgets.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

// A find by field values over 10,000 photos with sidecars on a local disk: the promise is
// an answer within 3 s, with the main thread free to answer the panel all the while (the
// longest gap between ticks of a 10 ms timer is reported as "longestStallMs").

namespace {

constexpr int photos = 10'000;
// Both limits are inclusive: a find of exactly 3000 ms passes, and so does a gap of exactly 250
// ms.
constexpr qint64 limitMs = 3000;
constexpr qint64 stallLimitMs = 250;

QByteArray sidecarText(int number)
{
    // Numbers ending in 0 get the toast, so 0, 10, ... 9990 make 1,000 matches. The number goes
    // into the caption first, and the finished caption then fills the one %1 in the XML.
    const QString caption = number % 10 == 0 ? QStringLiteral("Wedding toast %1") : QStringLiteral("Guests %1");
    return QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                          "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                          "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt>"
                          "</dc:description></rdf:Description></rdf:RDF></x:xmpmeta>")
        .arg(caption.arg(number))
        .toUtf8();
}

// 10,000 RAW stand-ins (the scanner goes by name), each with a captioned sidecar; one in
// ten says "Wedding".
const QTemporaryDir &fieldsShoot()
{
    // Filled on the first call and kept until the program ends, when QTemporaryDir removes the
    // folder.
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(BenchDisk::folderTemplate());
        for (int number = 0; number < photos; ++number) {
            const QString stem = made.filePath(QStringLiteral("IMG_%1").arg(number, 5, 10, QLatin1Char('0')));
            QFile raw(stem + ".NEF");
            raw.open(QIODevice::WriteOnly);
            raw.write("raw");
            QFile sidecar(stem + ".xmp");
            sidecar.open(QIODevice::WriteOnly);
            sidecar.write(sidecarText(number));
        }
        return made;
    }();
    return dir;
}

void BM_FindByFieldValues(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    for (auto _ : state) {
        // Declared before the controller that is handed its address, so that it is destroyed after
        // it.
        GridView grid;
        MainController controller;
        controller.sheetDataSource().setGrid(&grid);
        controller.setLibrary(Library::make({fieldsShoot().path()}, false));
        // Without this wait the first reading of 10,000 sidecars could run into the measured find.
        controller.library()->waitForMetadata();
        FindModel model(false);
        model.setQuery(FindQuery{.text = "wedding", .fields = FindModel::metadataPlaces()});
        model.setSwitchToSelected(false);

        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // A blocked thread delivers no ticks, so a stall shows in the first tick after it: 300
            // ms of blocking gives a gap of about 300, over the limit, where an idle thread gives
            // about 10.
            longestStall = std::max(longestStall, sinceTick.restart());
        });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        ticker.start();
        controller.findCommands().runFind(model, false);
        // The wait has to let events through, or the ticker would stay silent. It also relies on
        // the model being busy, or already done, by the time runFind returns.
        BenchApplication::waitUntil([&] { return !model.isBusy(); });
        const qint64 elapsed = clock.elapsed();
        ticker.stop();

        state.counters["seconds"] = double(elapsed) / 1000;
        state.counters["longestStallMs"] = double(longestStall);
        if (model.result() != FindModel::found(photos / 10, 0))
            state.SkipWithError("the find did not report every tenth photo");
        else if (elapsed > limitMs)
            state.SkipWithError("the find took longer than 3 s");
        else if (longestStall > stallLimitMs)
            state.SkipWithError("the main thread stopped answering during the find");
    }
}
BENCHMARK(BM_FindByFieldValues)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
