#include "Korvelo/MainWindow/PhotoPaths.h"

#include "Korvelo/ContactSheet/Library/Library.h"

namespace PhotoPaths {

QSet<QString> pathsOf(const Library &library, const QSet<int> &indices)
{
    QSet<QString> paths;
    for (int index : indices)
        paths.insert(library.photos().at(index).url());
    return paths;
}

QSet<int> indicesOf(const Library &library, const QSet<QString> &paths)
{
    QSet<int> indices;
    for (qsizetype index = 0; index < library.photos().size(); ++index)
        if (paths.contains(library.photos()[index].url()))
            indices.insert(int(index));
    return indices;
}

} // namespace PhotoPaths
