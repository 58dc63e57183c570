/*
 * Builds the two status texts, with 0 turned round into a statement that no photo lacks a rating
 * or class.
 */
#include "Korvelo/MainWindow/NothingFound.h"

namespace NothingFound {

QString rated(int stars, bool orMore)
{
    if (stars == 0)
        return QStringLiteral("Every photo is rated");
    // Only 1 takes the singular: rated(1, true) gives "No photos are rated 1 star or more".
    return QStringLiteral("No photos are rated %1 star%2%3")
        .arg(stars)
        .arg(stars == 1 ? QString() : QStringLiteral("s"))
        .arg(orMore ? QStringLiteral(" or more") : QString());
}

QString inClass(int colorClass)
{
    if (colorClass == 0)
        return QStringLiteral("Every photo has a color class");
    return QStringLiteral("No photos are in color class %1").arg(colorClass);
}

} // namespace NothingFound
