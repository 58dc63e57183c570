/*
 * Measures the keywords panel on a generated vocabulary, in two ways. The import benchmark writes
 * the vocabulary to a file once, then times importing it into a fresh panel and syncing the
 * settings to disk. The search benchmark fills the store directly, shows the panel and times each
 * change of the search text together with the events it causes. Both get their panel, store and
 * settings from Setting.
 */
#include "Korvelo/MetadataWindows/Keywords/KeywordStore.h"
#include "Korvelo/MetadataWindows/Keywords/KeywordsPanel.h"
#include "Platform/Settings/Defaults.h"
#include "bench/BenchWidgets.h"

#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The keyword panel's promises: importing 50,000 keywords sorts and stores them in under
// 1 s; a keystroke in the search field over them shows the matches in under 30 ms.
namespace {

constexpr int keywordCount = 50000;

// Words of mixed case, some repeated, a few accented: a photographer's long vocabulary.
QByteArray keywordText()
{
    static const char *stems[] = {"wedding", "Bride", "groom", "ring", "café", "Ceremony", "reception",
                                  "dance", "Toast", "cake", "flowers", "vows", "guests", "Église", "portrait"};
    // The fixed seed makes every call return the same text, so runs can be compared.
    QRandomGenerator random(7);
    QByteArray text;
    for (int i = 0; i < keywordCount; ++i) {
        text += stems[random.bounded(int(std::size(stems)))];
        text += ' ' + QByteArray::number(random.bounded(keywordCount));
        // Mixes the separators: keywords 0 and 1 share a line with a semicolon between them,
        // keyword 2 has its own, and so on.
        text += i % 3 == 0 ? ";" : "\n";
    }
    return text;
}

// The order of the members matters: each is built from the ones above it and they are destroyed in
// reverse, so the panel goes before its store, and the temporary folder is removed last.
struct Setting
{
    QTemporaryDir folder;
    Defaults settings{folder.filePath("Defaults.json")};
    KeywordStore store{settings, folder.filePath("StructuredKeywords_UTF-8.txt")};
    KeywordsPanel panel{store};
};

} // namespace

static void BM_KeywordsImportOf50000(benchmark::State &state)
{
    BenchWidgets::application();
    QTemporaryDir source;
    const QString file = source.filePath("Keywords.txt");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(keywordText()) < 0)
        state.SkipWithError("could not write the keyword file");
    out.close();
    for (auto _ : state) {
        state.PauseTiming();
        // Every import gets a new folder and store, so none starts with the keywords of the one
        // before. Building and destroying them happens while the timer is paused.
        auto setting = std::make_unique<Setting>();
        state.ResumeTiming();
        setting->panel.importFile(file);
        setting->settings.sync(); // stored means on disk
        state.PauseTiming();
        // The random text can hold the same keyword twice, so this asks for at least 25,000
        // entries, not exactly 50,000.
        if (setting->store.flat().size() < keywordCount / 2)
            state.SkipWithError("the keywords were not imported");
        setting.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeywordsImportOf50000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

static void BM_KeywordsSearchKeystrokeOver50000(benchmark::State &state)
{
    BenchWidgets::application();
    Setting setting;
    QStringList keywords;
    for (const QByteArray &line : keywordText().split('\n'))
        keywords.append(QString::fromUtf8(line));
    setting.store.setFlat(keywords);
    setting.panel.resize(320, 520);
    setting.panel.show();
    QLineEdit *search = nullptr;
    for (auto *field : setting.panel.findChildren<QLineEdit *>())
        if (field->accessibleName() == QLatin1String("Search"))
            search = field;
    // Types "ring" and deletes it again. Each entry differs from the one before, also when the
    // list starts over after the empty text, so every iteration really changes the field; 40
    // iterations make five rounds.
    const QStringList typed = {"r", "ri", "rin", "ring", "rin", "ri", "r", ""};
    qsizetype step = 0;
    for (auto _ : state) {
        search->setText(typed[step++ % typed.size()]);
        QCoreApplication::processEvents(); // the list lays out and paints
    }
}
BENCHMARK(BM_KeywordsSearchKeystrokeOver50000)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();
