/*
 * Decides which photos of a sheet are picks and why one stopped being one. test() turns the rule
 * into a function of one photo; picks() runs it over the sheet, or goes by the selected indices
 * when the rule has no such function. withLive() and liveNotPicked() then set the picks against
 * the live-request indices. Everything but the reason works on indices, so the sets passed in must
 * refer to the same photo list.
 */
#include "KorveloCore/Selects/SelectsRule.h"

#include <algorithm>

const QStringList &SelectsRule::texts()
{
    // The order must match the Which enum: text() uses the enum value as an index here, and
    // fromText() casts an index back.
    static const QStringList all{QStringLiteral("Tagged"), QStringLiteral("Selected"), QStringLiteral("Rated at least"),
                                 QStringLiteral("Colour label")};
    return all;
}

QString SelectsRule::text(Which which)
{
    return texts().at(int(which));
}

std::optional<SelectsRule::Which> SelectsRule::fromText(const QString &text)
{
    const qsizetype at = texts().indexOf(text);
    if (at < 0)
        return std::nullopt;
    return Which(at);
}

std::optional<SelectsRule::PickTest> SelectsRule::test() const
{
    switch (which) {
    case Which::tagged: return [](const Photo &photo) { return photo.isTagged(); };
    case Which::selected: return std::nullopt;
    // The captures copy the values, so a test already handed out keeps working when the rule
    // changes or is gone.
    case Which::stars: return [stars = minStars](const Photo &photo) { return photo.rating() >= stars; };
    case Which::label: return [label = colorClass](const Photo &photo) { return photo.colorClass() == label; };
    }
    return std::nullopt;
}

QList<int> SelectsRule::picks(const QList<Photo> &photos, const QSet<int> &selected) const
{
    const std::optional<PickTest> isPick = test();
    QList<int> picked;
    for (int index = 0; index < photos.size(); ++index)
        if (isPick ? (*isPick)(photos.at(index)) : selected.contains(index))
            picked.append(index);
    return picked;
}

QList<int> SelectsRule::withLive(const QList<int> &picks, const QSet<int> &live)
{
    QSet<int> all(picks.cbegin(), picks.cend());
    all.unite(live);
    QList<int> sorted(all.cbegin(), all.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QList<int> SelectsRule::liveNotPicked(const QList<int> &picks, const QSet<int> &live)
{
    QSet<int> left = live;
    for (int pick : picks)
        left.remove(pick);
    QList<int> sorted(left.cbegin(), left.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QString SelectsRule::lostReason(const Photo &before, const Photo &now)
{
    // The order matters: a fall from 3 to -1 would also pass the "rated lower" test, so the
    // narrower cases come first.
    if (now.rating() < 0 && before.rating() >= 0)
        return QStringLiteral("rejected");
    if (now.rating() == 0 && before.rating() > 0)
        return QStringLiteral("unrated");
    if (now.rating() < before.rating())
        return QStringLiteral("rated lower");
    if (before.isTagged() && !now.isTagged())
        return QStringLiteral("untagged");
    if (now.colorClass() != before.colorClass())
        return QStringLiteral("colour label changed");
    return QStringLiteral("changed");
}
