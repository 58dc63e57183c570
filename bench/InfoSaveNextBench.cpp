#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "Korvelo/MetadataWindows/Info/InfoPhotoImage.h"
#include "Korvelo/MetadataWindows/Info/InfoView.h"
#include "KorveloCore/Metadata/XMP.h"
#include "bench/BenchApplication.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The Info window held on Save & Next through 500 photos, each with a new caption: every
// step's work on the main thread (saving, loading the next photo, redrawing the window)
// stays under 30 ms, because the write is only queued; and typing never redraws the photo.

namespace {

constexpr int photos = 500;
constexpr double stepSeconds = 0.030;

// RAW stand-ins with sidecars: the writes go to the sidecars, as for most camera files.
const QTemporaryDir &shoot()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        for (int i = 0; i < photos; ++i) {
            const QString stem = made.filePath(QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0')));
            QFile raw(stem + QStringLiteral(".NEF"));
            raw.open(QIODevice::WriteOnly);
            raw.write("raw");
            QFile sidecar(stem + QStringLiteral(".xmp"));
            sidecar.open(QIODevice::WriteOnly);
            sidecar.write(XMP::emptyPacket().toUtf8());
        }
        return made;
    }();
    return dir;
}

void BM_InfoSaveAndNextHeld(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    for (auto _ : state) {
        std::shared_ptr<Library> library = Library::make({shoot().path()}, false);
        BenchApplication::waitUntil([&] { return library->isMetadataReady(); });
        library->mergeMetadata();
        QList<InfoModel::Item> items;
        for (int index : library->visible())
            items.append({index, library->photos().at(index)});

        // The photo shown next is read from its file as it stands: the writes queued for
        // the photos before it are not waited for.
        auto read = [library](int index) {
            const Photo &photo = library->photos().at(index);
            return InfoModel::Read{IPTC::read(photo), photo};
        };
        auto save = [library](int index, const InfoModel::Changes &changes, const CullChoice &) {
            IPTC::Changes written;
            for (auto change = changes.constBegin(); change != changes.constEnd(); ++change)
                written.insert(change.key(), change.value() ? std::optional(IPTC::Value(*change.value())) : std::nullopt);
            library->writeMetadata({index}, [written](int) { return written; });
        };
        InfoModel model(items, 0, read, save, [](const InfoModel::Values &, int) { return InfoModel::Changes(); },
                        [](const QString &) { return QImage(); });
        auto *view = new InfoView(model, [] {});
        HostedWindow window(QStringLiteral("Metadata (IPTC) Info"), QSize(1080, 720), QStringLiteral("KVInfoBench"), view);
        window.showWindow();
        QCoreApplication::processEvents();

        double slowest = 0;
        double total = 0;
        int photoRedrawsWhileTyping = 0;
        for (int step = 0; step < photos - 1; ++step) {
            const int pictures = view->photo()->pictureChanges();
            model.setValue(InfoModel::captionField, QStringLiteral("Caption %1").arg(step));
            photoRedrawsWhileTyping += view->photo()->pictureChanges() - pictures;
            const double seconds = BenchTiming::secondsOf([&] {
                model.go(+1, true);
                QCoreApplication::processEvents(); // the redraw the step asked for
            });
            slowest = std::max(slowest, seconds);
            total += seconds;
        }
        const double drain = BenchTiming::secondsOf([&] { library->waitForWrites(); });
        state.counters["slowestStepMs"] = slowest * 1000;
        state.counters["meanStepMs"] = total / (photos - 1) * 1000;
        state.counters["writesLeftAfterLastStepMs"] = drain * 1000;
        if (slowest > stepSeconds)
            state.SkipWithError("a Save & Next step took longer than 30 ms on the main thread");
        else if (photoRedrawsWhileTyping > 0)
            state.SkipWithError("typing redrew the photo");
    }
}
BENCHMARK(BM_InfoSaveAndNextHeld)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
