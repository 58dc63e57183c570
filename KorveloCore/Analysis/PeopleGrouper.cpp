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

} // namespace PeopleGrouper
