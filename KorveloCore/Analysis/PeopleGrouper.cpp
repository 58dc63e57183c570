/*
 * Derives a face's key, a person's photos and its best face by scanning the face list on each
 * call, so the answers follow later changes to that list.
 */
#include "KorveloCore/Analysis/PeopleGrouper.h"

namespace PeopleGrouper {

QString FaceRef::key() const
{
    return path + QLatin1Char('#') + QString::number(index);
}

QSet<QString> Person::photos() const
{
    QSet<QString> paths;
    for (const FaceRef &face : faces)
        paths.insert(face.path);
    return paths;
}

std::optional<FaceRef> Person::best(const std::optional<QSet<QString>> &among) const
{
    std::optional<FaceRef> best;
    for (const FaceRef &face : faces)
        if ((!among || among->contains(face.path)) && (!best || face.showScore > best->showScore))
            best = face;
    return best;
}

} // namespace PeopleGrouper
