#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/PeopleEdits.h"
#include "KorveloCore/Analysis/PeopleGrouper.h"
#include "KorveloCore/Analysis/SplitMix64.h"
#include "bench/BenchDisk.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

// A big wedding's people: 20,000 faces of which 12,000 are good enough to seed people,
// grouped in under 2 s; its faces file of 50,000 photo records loaded from a cold cache in
// under 1 s. Reported: "seconds" and "ofTarget" (the time over the target: below 1 meets
// it), with the people or records found.

namespace {

constexpr int people = 400;
constexpr int dimensions = 128;

// A unit vector of `dimensions` numbers drawn evenly from [-1, 1) per number; a person's
// faces are their centre plus a smaller such draw, so they stay alike and people apart.
QList<float> drawn(SplitMix64 &random, const QList<float> &centre, float spread)
{
    QList<float> values(dimensions);
    float length = 0;
    for (int index = 0; index < dimensions; ++index) {
        const float step = float(random.below(2'000'001)) / 1'000'000.0F - 1.0F;
        values[index] = (centre.isEmpty() ? 0.0F : centre[index]) + spread * step;
        length += values[index] * values[index];
    }
    for (float &value : values)
        value /= std::sqrt(length);
    return values;
}

// One face of a person: a seed face looks at the camera; the others are turned a little.
StoredFace face(const QList<float> &embedding, bool seed)
{
    StoredFace face;
    face.b = {0.1F, 0.1F, 0.2F, 0.2F};
    face.p = {0.4F, 0.4F, 0.6F, 0.4F, seed ? 0.5F : 0.41F, 0.5F, 0.42F, 0.6F, 0.58F, 0.6F};
    face.s = 0.9F;
    face.l = 100;
    face.c = 30;
    face.k = 8;
    face.e = StoredFace::encodeEmbedding(embedding);
    return face;
}

// `photoCount` photos of a few faces each, `faceCount` faces in all, the first
// `seedCount` of them seed faces.
QList<PhotoFaces> wedding(int photoCount, int faceCount, int seedCount)
{
    SplitMix64 random(20'000);
    QList<QList<float>> centres;
    for (int person = 0; person < people; ++person)
        centres << drawn(random, {}, 1.0F);
    QList<PhotoFaces> photos;
    for (int number = 0; number < photoCount; ++number)
        photos << PhotoFaces{QStringLiteral("Day 1/IMG_%1.JPG").arg(number, 5, 10, QLatin1Char('0')), 12'000'000, 1.7e9, 2048, 1365, {},
                             QList<StoredText>{}};
    for (int index = 0; index < faceCount; ++index) {
        const QList<float> &centre = centres[qsizetype(random.below(people))];
        photos[index % photoCount].faces << face(drawn(random, centre, 0.05F), index < seedCount);
    }
    return photos;
}

void BM_GroupingTwentyThousandFaces(benchmark::State &state)
{
    const QList<PhotoFaces> photos = wedding(7'000, 20'000, 12'000);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QList<PeopleGrouper::Person> found = PeopleGrouper::group(photos, PeopleEdits{});
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.counters["seconds"] = seconds;
        state.counters["ofTarget"] = seconds / 2.0;
        state.counters["people"] = double(found.size());
    }
}
BENCHMARK(BM_GroupingTwentyThousandFaces)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LoadingAFacesFileOfFiftyThousandRecords(benchmark::State &state)
{
    QTemporaryDir project(BenchDisk::folderTemplate());
    const FaceStore store(project.path());
    store.append(wedding(50'000, 60'000, 60'000));
    for (auto _ : state) {
        BenchDisk::dropCache(store.filePath());
        QElapsedTimer clock;
        clock.start();
        const QHash<QString, PhotoFaces> records = store.load();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.counters["seconds"] = seconds;
        state.counters["ofTarget"] = seconds / 1.0;
        state.counters["records"] = double(records.size());
    }
}
BENCHMARK(BM_LoadingAFacesFileOfFiftyThousandRecords)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
