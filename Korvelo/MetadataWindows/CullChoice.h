#pragma once

#include "KorveloCore/Photos/Photo.h"

#include <QtGlobal>

#include <optional>

// A star rating, colour class and tag, each of which may be left alone (none): what the
// cull pickers show and what a save changes. A photo's own value stays where this has none.
struct CullChoice
{
    std::optional<qint64> rating;     // 0 to 5
    std::optional<qint64> colorClass; // 0 to 8
    std::optional<bool> tagged;

    bool isEmpty() const { return !rating && !colorClass && !tagged; }
    // Sets on `photo` the values this holds, leaving the others as they are.
    void applyTo(Photo &photo) const
    {
        if (rating)
            photo.setRating(*rating);
        if (colorClass)
            photo.setColorClass(*colorClass);
        if (tagged)
            photo.setTagged(*tagged);
    }
    friend bool operator==(const CullChoice &, const CullChoice &) = default;
};
