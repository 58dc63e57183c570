/*
 * Turns sheet cells into drag data and turns a drop back into a new manual order. Outgoing data
 * holds the shown photos twice, as file URLs and as a newline-separated path list under the
 * program's own type, and only that list is read back. A drop goes from paths to the sheet's
 * photos, then to whole cells, then through the library's arrange, a regrouping and a new
 * selection. Paths, not cell numbers, link these steps, since cell numbers change with the order.
 */
#include "Korvelo/MainWindow/PhotoDrag.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/DraggedPhotos.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetRegrouping.h"
#include "KorveloCore/Support/AppPaths.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {

// The paths of every photo of each cell (a stack with all its members) that holds one of
// `dragged`, cell by cell, in sheet order.
QStringList wholeCells(const Library &library, const QSet<QString> &dragged)
{
    QStringList paths;
    for (const QList<int> &cell : library.members()) {
        // One dragged member is enough to take the whole cell: dragging the shown photo of a stack
        // of three yields three paths.
        const bool holdsDragged = std::any_of(cell.cbegin(), cell.cend(),
                                              [&](int photo) { return dragged.contains(library.photos().at(photo).url()); });
        if (holdsDragged)
            for (int photo : cell)
                paths.append(library.photos().at(photo).url());
    }
    return paths;
}

// The cells whose shown photo lies at one of `paths`.
QSet<int> cellsShowing(const Library &library, const QSet<QString> &paths)
{
    QSet<int> cells;
    const PhotoGroups &groups = library.groups();
    for (qsizetype cell = 0; cell < groups.size(); ++cell)
        if (paths.contains(library.photos().at(groups.first(cell)).url()))
            cells.insert(int(cell));
    return cells;
}

} // namespace

QString PhotoDrag::type()
{
    return QString::fromLatin1(AppPaths::applicationId) + QStringLiteral(".photo-paths");
}

QStringList PhotoDrag::paths(const QMimeData *data)
{
    if (!data || !data->hasFormat(type()))
        return {};
    // Skipping empty parts makes an empty payload an empty list; a plain split would give one
    // empty path.
    return QString::fromUtf8(data->data(type())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

PhotoDrag::PhotoDrag(const Neighbours &neighbours)
    : m_sheet(neighbours.sheet)
    , m_dragged(neighbours.dragged)
    , m_regrouping(neighbours.regrouping)
    , m_selection(neighbours.selection)
{
}

bool PhotoDrag::canDrag(const QList<int> &cells) const
{
    return m_sheet.library() && m_sheet.grid() && !m_sheet.grid()->loupeCursor() && !cells.isEmpty();
}

QMimeData *PhotoDrag::dragData(const QList<int> &cells) const
{
    const std::shared_ptr<Library> &library = m_sheet.library();
    if (!library)
        return nullptr;
    library->waitForWrites();
    const PhotoGroups &groups = library->groups();
    QList<QUrl> urls;
    QStringList shown;
    for (int cell : cells) {
        // Cell numbers outside the present groups are passed over, so the remaining cells can
        // still be dragged.
        if (cell < 0 || cell >= groups.size())
            continue;
        const QString path = library->photos().at(groups.first(cell)).url();
        urls.append(QUrl::fromLocalFile(path));
        shown.append(path);
    }
    // No valid cell means no drag at all, and nothing has been allocated yet at this point.
    if (shown.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setUrls(urls);
    data->setData(type(), shown.join(QLatin1Char('\n')).toUtf8());
    return data;
}

bool PhotoDrag::canRearrange(const QMimeData *data) const
{
    const std::shared_ptr<Library> &library = m_sheet.library();
    return library && library->sort() == SortMethod::arrangement
           && !m_dragged.photosInDrag(paths(data)).isEmpty();
}

bool PhotoDrag::rearrange(const QMimeData *data, int position)
{
    if (!canRearrange(data))
        return false;
    // A copy of the shared pointer, not a reference as in the methods above, keeps this library
    // alive through the regrouping and selection calls below.
    const std::shared_ptr<Library> library = m_sheet.library();
    QSet<QString> dragged;
    for (const Photo &photo : m_dragged.photosInDrag(paths(data)))
        dragged.insert(photo.url());
    // The moving paths and the current photo are both taken before arrange changes the order, so
    // they describe the sheet the user dropped on.
    const QStringList moving = wholeCells(*library, dragged);
    const std::optional<int> current = m_sheet.currentPhotoIndex();
    library->arrange(moving, position);
    m_regrouping.regroup(current);
    // The cells are looked up afresh because the move renumbers them: cell 2 dropped before cell 0
    // is now cell 0. As `moving` lists every member of a stack, its cell is found whichever member
    // it shows.
    m_selection.selectCells(cellsShowing(*library, QSet<QString>(moving.cbegin(), moving.cend())));
    return true;
}
