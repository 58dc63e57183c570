// Launch to the main window painted with a restored session of three 1,000-photo tabs,
// on the local disk: the start-up sequence, the launch step and the session's restore,
// then one full paint of the window. Target: under 1.5 s.
#include "bench/BenchDisk.h"
#include "bench/BenchImages.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"
#include <QMainWindow>
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Shell/AppDelegate.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int tabCount = 3;
constexpr int photosPerTab = 1000;

// Three folders of small real JPEGs, saved as the last session with the second tab shown.
QStringList makeSession(const QTemporaryDir &root)
{
    const QByteArray photo = ImageSource::encodeJPEG(BenchImages::photoLike(QSize(600, 400)), 85);
    QStringList folders;
    for (int tab = 0; tab < tabCount; ++tab) {
        const QString folder = root.filePath(QStringLiteral("Event %1").arg(tab + 1));
        QDir().mkpath(folder);
        for (int i = 0; i < photosPerTab; ++i) {
            QFile file(QDir(folder).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
            if (file.open(QIODevice::WriteOnly))
                file.write(photo);
        }
        folders.append(folder);
    }
    Defaults::standard().setValue(QStringLiteral("sessionTabs"), folders);
    Defaults::standard().setValue(QStringLiteral("sessionCurrentTab"), qint64(1));
    return folders;
}

void BM_LaunchWithRestoredSession(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made an application without widgets; run this one alone");
        return;
    }
    const QTemporaryDir root(BenchDisk::folderTemplate());
    const QStringList session = makeSession(root);
    const QStringList arguments{QStringLiteral("korvelo")};
    double slowest = 0;
    qsizetype restored = 0;
    for (auto _ : state) {
        const double seconds = BenchTiming::secondsOf([&] {
            AppDelegate delegate(arguments);
            delegate.willFinishLaunching();
            delegate.didFinishLaunching();
            benchmark::DoNotOptimize(delegate.main().window()->grab());
            restored = delegate.main().sheetTabs().tabs().size();
        });
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
    }
    state.counters["slowest_ms"] = slowest * 1000;
    // A figure for a launch that restored less than the session would flatter it.
    if (restored != tabCount)
        state.SkipWithError("the session's tabs did not all come back");
    Defaults::standard().remove(QStringLiteral("sessionTabs"));
    Defaults::standard().remove(QStringLiteral("sessionCurrentTab"));
}

} // namespace

BENCHMARK(BM_LaunchWithRestoredSession)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
