#include "BenchApplication.h"
#include "BenchWidgets.h"

#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "Korvelo/PeopleWindow/PeopleModel.h"
#include "Korvelo/PeopleWindow/PeopleView.h"
#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/StoredFace.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

// The People window of a big wedding opens on the people the scanner holds in memory, and
// its grid asks only the visible tiles for their heads, which are cut in the background.
// Target: 2,000 people, the window made and first painted within 300 ms; a scroll of a
// page paints at once, the heads arriving later.

namespace {

constexpr int peopleCount = 2000;

// A project of `peopleCount` people, each on two small photos with a face of its own
// direction, grouped by the scanner.
struct Wedding
{
    QTemporaryDir root;
    Project project;
    PeopleScanner scanner;

    Wedding()
    {
        project.name = QStringLiteral("Bench Wedding");
        project.folder = root.path();
        QDir().mkpath(root.filePath(QStringLiteral("Day 1")));
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkGray);
        QList<PhotoFaces> records;
        for (int person = 0; person < peopleCount; ++person)
            for (int photo = 0; photo < 2; ++photo) {
                const QString relative = QStringLiteral("Day 1/p%1-%2.jpg").arg(person, 4, 10, QLatin1Char('0')).arg(photo);
                const QString path = root.filePath(relative);
                picture.save(path, "JPEG");
                const QFileInfo info(path);
                records.append({relative, info.size(),
                                double(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) / 1000,
                                160, 120, {face(person)}, QList<StoredText>()});
            }
        FaceStore(project.folder).append(records);
        bool grouped = false;
        scanner.regroup(project, [&grouped] { grouped = true; });
        BenchApplication::waitUntil([&grouped] { return grouped; });
    }

    // A frontal face whose embedding is a random direction of its own: random directions
    // in 128 dimensions lie far apart, as different people's faces do.
    static StoredFace face(int person)
    {
        StoredFace face;
        face.b = {0.3F, 0.2F, 0.2F, 0.3F};
        face.p = {0.35F, 0.3F, 0.45F, 0.3F, 0.4F, 0.35F, 0.36F, 0.42F, 0.44F, 0.42F};
        face.s = 0.9F;
        face.l = 110;
        face.c = 30;
        face.k = 8;
        std::mt19937 random(person);
        std::normal_distribution<float> normal;
        QList<float> embedding(128);
        float length = 0;
        for (float &value : embedding) {
            value = normal(random);
            length += value * value;
        }
        for (float &value : embedding)
            value /= std::sqrt(length);
        face.e = StoredFace::encodeEmbedding(embedding);
        return face;
    }
};

void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace

static void BM_PeopleWindowOpensOnTwoThousandPeople(benchmark::State &state)
{
    BenchWidgets::application();
    Wedding wedding;
    qsizetype tiles = 0;
    for (auto _ : state) {
        PeopleView view(new PeopleModel(wedding.project, std::nullopt, true, wedding.scanner));
        view.resize(980, 700);
        view.show();
        benchmark::DoNotOptimize(view.grab());
        tiles = view.grid()->model()->rowCount();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    state.counters["people"] = double(wedding.scanner.people(PeopleScanner::folderKey(wedding.project)).size());
    state.counters["tiles"] = double(tiles);
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_PeopleWindowOpensOnTwoThousandPeople)->Unit(benchmark::kMillisecond);

static void BM_PeopleWindowScrollsAPage(benchmark::State &state)
{
    BenchWidgets::application();
    Wedding wedding;
    PeopleView view(new PeopleModel(wedding.project, std::nullopt, true, wedding.scanner));
    view.resize(980, 700);
    view.show();
    QScrollBar *scroll = view.grid()->verticalScrollBar();
    for (auto _ : state) {
        // Each page is new: its heads are asked for, never waited for. What the main thread
        // does for them once the page has painted (starting their cutting, taking those
        // that came) is counted with the page.
        scroll->setValue(scroll->value() + scroll->pageStep() > scroll->maximum() ? 0 : scroll->value() + scroll->pageStep());
        benchmark::DoNotOptimize(view.grab());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    settle();
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_PeopleWindowScrollsAPage)->Unit(benchmark::kMillisecond);
