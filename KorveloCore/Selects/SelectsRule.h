#pragma once

#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Which photos of a sheet are picks: tagged, selected, rated at least some stars, or of
// one colour class. Every photo counts one by one, hidden or folded into a stack.
struct SelectsRule
{
    enum class Which { tagged, selected, stars, label };

    Which which = Which::tagged;
    int minStars = 1;
    int colorClass = 1;

    // "Tagged", "Selected", "Rated at least", "Colour label": the picker's texts, in its
    // order, and what the settings store.
    static const QStringList &texts();
    static QString text(Which which);
    static std::optional<Which> fromText(const QString &text);

    using PickTest = std::function<bool(const Photo &)>;
    // The rule as a test of one photo, fixed at the values of now; none for "Selected",
    // which is no property of the photo.
    std::optional<PickTest> test() const;

    // The indices of the picks, ascending.
    QList<int> picks(const QList<Photo> &photos, const QSet<int> &selected) const;

    // The picks with the live-request photos, each once, ascending.
    static QList<int> withLive(const QList<int> &picks, const QSet<int> &live);
    // The live-request photos that are no picks, ascending.
    static QList<int> liveNotPicked(const QList<int> &picks, const QSet<int> &live);

    // Why a photo that was a pick no longer is ("rejected", "unrated", "rated lower",
    // "untagged", "colour label changed", "changed"): the first that applies.
    static QString lostReason(const Photo &before, const Photo &now);
};
