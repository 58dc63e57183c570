#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Captions, labels and file names are expanded per photo, often for whole sheets at once.
// Target: at least 100,000 tokens a second (items_per_second below counts tokens).

static void BM_VariableExpansionTokens(benchmark::State &state)
{
    PhotoInfo info;
    info.captureDate = QDateTime(QDate(2024, 5, 8), QTime(14, 3, 7), Qt::UTC);
    info.model = QStringLiteral("ILCE-7M4");
    info.exposure.iso = 400;
    info.exposure.aperture = 2.8;
    info.exposure.shutter = 1.0 / 250;
    Variables::Context context(QStringLiteral("/shoots/105MSDCF/DSC01234.ARW"), info, 3, 2, true);
    context.iptc.insert(QStringLiteral("City"), QStringLiteral("Bonn"));
    // Twelve tokens of the kinds captions and names use most: dates, camera, file parts,
    // IPTC values with fallbacks, modifiers, marks and an alias.
    const QString text = QStringLiteral(
        "{year4}-{mn0}-{day0} {time} {model} {filename:0,4:UC} {caption|no caption} "
        "{city} {frame4} {rating} {shutter} {aperture}");
    const int tokens = 12;
    for (auto _ : state)
        benchmark::DoNotOptimize(Variables::evaluate(text, context));
    state.SetItemsProcessed(state.iterations() * tokens);
}
BENCHMARK(BM_VariableExpansionTokens)->Unit(benchmark::kMicrosecond);

// Templates are applied at ingest and from the contact sheet to whole folders. Target: a
// template with a sequence number (so every sidecar changes) applied to 1,000 RAW files
// with sidecars in under 5 s, flushes included.
static void BM_TemplateOnAThousandSidecars(benchmark::State &state)
{
    QTemporaryDir folder;
    for (int i = 0; i < 1000; ++i) {
        QFile raw(folder.filePath(QStringLiteral("DSC_%1.NEF").arg(i, 4, 10, QLatin1Char('0'))));
        raw.open(QIODevice::WriteOnly);
        raw.write("raw");
    }
    MetadataTemplate made;
    made.values = {{QStringLiteral("Headline"), QStringLiteral("Frame {frame} of {seqn}")},
                   {QStringLiteral("City"), QStringLiteral("Bonn")},
                   {QStringLiteral("Keywords"), QStringLiteral("wedding, {year4}")}};
    made.apply = QSet<QString>(made.values.keyBegin(), made.values.keyEnd());
    made.rating = 3;
    SequenceNumber seq;
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.NEF")}, QDir::Files, QDir::Name);
    for (auto _ : state) {
        for (const QString &name : files)
            made.applyToFile(folder.filePath(name), seq, std::nullopt, false);
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_TemplateOnAThousandSidecars)->Unit(benchmark::kMillisecond)->Iterations(3);
