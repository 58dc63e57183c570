#pragma once

#include "KorveloCore/Photos/Photo.h"

#include <QtGlobal>

#include <optional>

// A star rating, colour class and tag, each of which may be left alone (none): what the
// cull pickers show and what a save changes. A photo's own value stays where this has none.
struct CullChoice
{
    enum class Field { rating, colorClass, tagged };

    std::optional<qint64> rating;     // 0 to 5
    std::optional<qint64> colorClass; // 0 to 8
    std::optional<bool> tagged;

    bool isEmpty() const { return !rating && !colorClass && !tagged; }
    // This choice's value of `field` alone, the others left alone.
    CullChoice only(Field field) const
    {
        switch (field) {
        case Field::rating:
            return {rating, std::nullopt, std::nullopt};
        case Field::colorClass:
            return {std::nullopt, colorClass, std::nullopt};
        case Field::tagged:
            return {std::nullopt, std::nullopt, tagged};
        }
        return {};
    }
    // The values `other` holds, and this choice's where it leaves one alone.
    CullChoice overriddenBy(const CullChoice &other) const
    {
        return {other.rating ? other.rating : rating, other.colorClass ? other.colorClass : colorClass,
                other.tagged ? other.tagged : tagged};
    }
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
