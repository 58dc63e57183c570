#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"

#include <QFileInfo>

namespace {

// Dropped files that take longer than this to show up are no longer what the user is
// looking for: a later selection of theirs must not be overridden.
constexpr qint64 dropSelectionLifetimeSeconds = 20;

} // namespace

// Called again as the sheet fills in, so photos that have appeared since are selected too;
// the selection stays pending until it expires.
void MainController::applyDropSelection()
{
    if (!dropSelection || !m_library || dropSelection->library != m_library || !m_grid)
        return;
    if (dropSelection->made.secsTo(QDateTime::currentDateTimeUtc()) > dropSelectionLifetimeSeconds) {
        dropSelection.reset();
        return;
    }
    const PhotoGroups &groups = m_library->groups();
    const QList<Photo> &photos = m_library->photos();
    QSet<int> items;
    int first = -1;
    for (qsizetype position = 0; position < groups.size(); ++position) {
        const QString path = QFileInfo(photos[groups.first(position)].url()).canonicalFilePath();
        if (!dropSelection->paths.contains(path))
            continue;
        items.insert(int(position));
        if (first < 0)
            first = int(position);
    }
    if (items.isEmpty())
        return;
    m_grid->setSelection(items);
    m_grid->centreOnItem(first);
}
