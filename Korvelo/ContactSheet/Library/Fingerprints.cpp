#include "Korvelo/ContactSheet/Library/Fingerprints.h"

#include "KorveloCore/Analysis/FingerprintCache.h"

namespace Fingerprints {

namespace {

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
        if (std::optional<FingerprintCache::Entry> found = m_cache->entry(photo))
            return Entry(std::move(*found));
        return std::nullopt;
    }
    std::optional<Entry> compute(const QString &photo) override { return Entry(FingerprintCache::computeStack(photo)); }
    void set(const Entry &entry, const QString &photo) override
    {
        if (const auto *analysed = std::any_cast<FingerprintCache::Entry>(&entry))
            m_cache->set(*analysed, photo);
    }
    void save() override { m_cache->save(); }

private:
    std::shared_ptr<FingerprintCache> m_cache;
};

} // namespace

std::shared_ptr<FolderCache> folderCache(const QString &folder)
{
    return std::make_shared<AnalysisCache>(FingerprintCache::folderCache(folder));
}

QList<QList<int>> stacks(const QList<std::optional<Entry>> &entries)
{
    QList<std::optional<FingerprintCache::Entry>> analysed;
    analysed.reserve(entries.size());
    for (const std::optional<Entry> &entry : entries) {
        const auto *value = entry ? std::any_cast<FingerprintCache::Entry>(&*entry) : nullptr;
        analysed.append(value ? std::optional<FingerprintCache::Entry>(*value) : std::nullopt);
    }
    return FingerprintCache::stacks(analysed);
}

std::shared_ptr<FolderCache> emptyCache(const QString &)
{
    return std::make_shared<EmptyCache>();
}

QList<QList<int>> singleStacks(const QList<std::optional<Entry>> &entries)
{
    QList<QList<int>> stacks;
    stacks.reserve(entries.size());
    for (int position = 0; position < int(entries.size()); ++position)
        stacks.append(QList<int>{position});
    return stacks;
}

} // namespace Fingerprints
