/*
 * Adapts the analysis engine's fingerprint cache and stack preparer to the interfaces the sheet
 * works with. Fingerprints travel as type-erased entries: the cache adapter wraps the engine's
 * values, and set() and stacks() unwrap them again before handing them back to the engine.
 * emptyCache() and singleStacks() have the same shapes but do no analysis.
 */
#include "Korvelo/ContactSheet/Library/Fingerprints.h"

#include "KorveloCore/Analysis/FingerprintCache.h"
#include "KorveloCore/Analysis/StackPreparer.h"

namespace Fingerprints {

namespace {

// Finds and computes nothing and drops what it is given, so a caller needs no separate path for
// working without fingerprints.
class EmptyCache final : public FolderCache
{
public:
    std::optional<Entry> entry(const QString &) override { return std::nullopt; }
    std::optional<Entry> compute(const QString &) override { return std::nullopt; }
    void set(const Entry &, const QString &) override {}
    void save() override {}
};

// A folder's cache of the analysis engine, held for as long as the sheet uses it.
class AnalysisCache final : public FolderCache
{
public:
    explicit AnalysisCache(std::shared_ptr<FingerprintCache> cache) : m_cache(std::move(cache)) {}

    std::optional<Entry> entry(const QString &photo) override
    {
        // The bare value is wrapped, not the optional around it, because set() and stacks() cast
        // to the engine's entry type itself.
        if (std::optional<FingerprintCache::Entry> found = m_cache->entry(photo))
            return Entry(std::move(*found));
        return std::nullopt;
    }
    // The result is not put into m_cache here; the caller passes it to set() for that.
    std::optional<Entry> compute(const QString &photo) override { return Entry(FingerprintCache::computeStack(photo)); }
    void set(const Entry &entry, const QString &photo) override
    {
        // The pointer form of the cast gives null for an entry of another type instead of
        // throwing, so such an entry is ignored.
        if (const auto *analysed = std::any_cast<FingerprintCache::Entry>(&entry))
            m_cache->set(*analysed, photo);
    }
    void save() override { m_cache->save(); }

private:
    std::shared_ptr<FingerprintCache> m_cache;
};

// An ingest's preparation of the folder, held while the sheet waits for it.
class RunningPreparation final : public Preparation
{
public:
    explicit RunningPreparation(std::shared_ptr<StackPreparer> preparer) : m_preparer(std::move(preparer)) {}

    int done() const override { return m_preparer->progress().first; }
    void finish(std::function<void()> then) override { m_preparer->finish(std::move(then)); }

private:
    std::shared_ptr<StackPreparer> m_preparer;
};

} // namespace

std::shared_ptr<FolderCache> folderCache(const QString &folder)
{
    return std::make_shared<AnalysisCache>(FingerprintCache::folderCache(folder));
}

std::shared_ptr<Preparation> runningPreparation(const QString &folder)
{
    // A null result means that no preparation is running for the folder, so callers must test for
    // it.
    if (std::shared_ptr<StackPreparer> preparer = StackPreparer::running(folder))
        return std::make_shared<RunningPreparation>(std::move(preparer));
    return nullptr;
}

QList<QList<int>> stacks(const QList<std::optional<Entry>> &entries)
{
    QList<std::optional<FingerprintCache::Entry>> analysed;
    analysed.reserve(entries.size());
    for (const std::optional<Entry> &entry : entries) {
        // A missing entry and one of another type both become an empty place. Nothing is skipped,
        // so positions still match the input: of {A, none, B}, B stays at 2.
        const auto *value = entry ? std::any_cast<FingerprintCache::Entry>(&*entry) : nullptr;
        analysed.append(value ? std::optional<FingerprintCache::Entry>(*value) : std::nullopt);
    }
    return FingerprintCache::stacks(analysed);
}

// The folder is ignored; the parameter keeps the signature the same as folderCache(), so either
// can stand in the same place.
std::shared_ptr<FolderCache> emptyCache(const QString &)
{
    return std::make_shared<EmptyCache>();
}

// Puts each position in a stack of its own without looking at the entries, so missing ones count
// too: three entries give {0}, {1}, {2}.
QList<QList<int>> singleStacks(const QList<std::optional<Entry>> &entries)
{
    QList<QList<int>> stacks;
    stacks.reserve(entries.size());
    for (int position = 0; position < int(entries.size()); ++position)
        stacks.append(QList<int>{position});
    return stacks;
}

} // namespace Fingerprints
