#include "Korvelo/MainWindow/SheetTabs.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"

#include <QFileInfo>

namespace {

// Dropped files that take longer than this to show up are no longer what the user is
// looking for: a later selection of theirs must not be overridden.
constexpr qint64 dropSelectionLifetimeSeconds = 20;

} // namespace

void SheetTabs::holdDropSelection(const QSet<QString> &paths)
{
    m_dropSelection = DropSelection{m_sheet.library(), paths, QDateTime::currentDateTimeUtc()};
}

// Called again as the sheet fills in, so photos that have appeared since are selected too;
// the selection stays pending until it expires.
void SheetTabs::applyDropSelection()
{
    if (!m_dropSelection || !m_sheet.library() || m_dropSelection->library != m_sheet.library() || !m_sheet.grid())
        return;
    if (m_dropSelection->made.secsTo(QDateTime::currentDateTimeUtc()) > dropSelectionLifetimeSeconds) {
        m_dropSelection.reset();
        return;
    }
    const PhotoGroups &groups = m_sheet.library()->groups();
    const QList<Photo> &photos = m_sheet.library()->photos();
    QSet<int> items;
    int first = -1;
    for (qsizetype position = 0; position < groups.size(); ++position) {
        const QString path = QFileInfo(photos[groups.first(position)].url()).canonicalFilePath();
        if (!m_dropSelection->paths.contains(path))
            continue;
        items.insert(int(position));
        if (first < 0)
            first = int(position);
    }
    if (items.isEmpty())
        return;
    m_sheet.grid()->setSelection(items);
    m_sheet.grid()->centreOnItem(first);
}
