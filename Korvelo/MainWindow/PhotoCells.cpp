/*
 * Finds the cells showing a file through a hash from path to cell, refilled only when the sheet's
 * groups revision differs from the remembered one.
 */
#include "Korvelo/MainWindow/PhotoCells.h"

#include "Korvelo/ContactSheet/Library/Library.h"

#include <algorithm>

QList<int> PhotoCells::cellsOf(const Library &sheet, const QString &file)
{
    if (m_revision != sheet.groupsRevision()) {
        const PhotoGroups &groups = sheet.groups();
        const QList<Photo> &photos = sheet.photos();
        m_cells.clear();
        m_cells.reserve(groups.size());
        for (qsizetype item = 0; item < groups.size(); ++item)
            m_cells.insert(photos.at(groups.first(item)).url(), int(item));
        m_revision = sheet.groupsRevision();
    }
    QList<int> cells = m_cells.values(file);
    // QMultiHash lists one key's values from the latest inserted back, so the ascending order
    // comes from this sort.
    std::sort(cells.begin(), cells.end());
    return cells;
}
