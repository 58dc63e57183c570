#include "Korvelo/ContactSheet/Library/Fingerprints.h"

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

} // namespace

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
