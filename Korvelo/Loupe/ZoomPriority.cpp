/*
 * Turns comma-separated text into a complete list of zoom targets; stored() and moved() both go
 * through order(), so an index means the same entry to either.
 */
#include "Korvelo/Loupe/ZoomPriority.h"

#include "Platform/Settings/Defaults.h"

namespace ZoomPriority {

QStringList order(const QString &text)
{
    const QStringList known = fallback.split(QLatin1Char(','));
    QStringList names;
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (known.contains(piece))
            names.append(piece);
    // Completes a partial text: "centre" gives centre, last, face.
    for (const QString &name : known)
        if (!names.contains(name))
            names.append(name);
    return names;
}

QStringList stored()
{
    return order(Defaults::standard().stringValue(key).value_or(fallback));
}

std::optional<QString> moved(const QString &text, int index, int step)
{
    QStringList names = order(text);
    const int target = index + step;
    // Checked before the swap, since swapItemsAt needs both indexes in range.
    if (index < 0 || index >= names.size() || target < 0 || target >= names.size())
        return std::nullopt;
    names.swapItemsAt(index, target);
    return names.join(QLatin1Char(','));
}

} // namespace ZoomPriority
