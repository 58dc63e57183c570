// The grid's selection as the user changes it, and the current photo (and the loupe) going
// with it.
#include "Korvelo/MainWindow/CullKeys.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Loupe/CullPositions.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/DropSelectionHolder.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeZoomControl.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusLine.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QApplication>

#include <algorithm>

// Decides whether commands address the loupe or the grid, and keeps the sheet's current place in
// step with the grid's selection. didSelectItems() either just stores the new position or passes
// it to previewFollowSheet(), which also brings the photo into the loupe. stepSheetSelection()
// only asks the grid to step and leaves the rest to the selection calls that follow.
bool CullKeys::previewKey() const
{
    if (m_sheet.place().mode() != SheetPlace::Mode::loupe)
        return false;
    const QWidget *active = QApplication::activeWindow();
    return !active || (m_sheet.previewIfMade() && active == m_sheet.previewIfMade());
}

void CullKeys::didSelectItems(const QSet<int> &items)
{
    m_dropSelection.forgetDropSelection();
    if (!items.isEmpty()) {
        const int highest = *std::max_element(items.begin(), items.end());
        // Selecting cells 3, 5 and 7 makes 7 current. In the grid, or when 7 is current already,
        // the member is kept, so the loupe isn't sent back to the first frame of the stack.
        if (m_sheet.place().mode() == SheetPlace::Mode::grid || highest == m_sheet.place().position())
            m_sheet.place().keepAt(highest, m_sheet.place().member());
        else
            previewFollowSheet(highest);
        m_pace.noteCullPosition(highest);
    }
    m_status.updateStatus();
}

void CullKeys::didDeselectItems(const QSet<int> &)
{
    m_dropSelection.forgetDropSelection();
    m_status.updateStatus();
}

void CullKeys::previewFollowSheet(int position)
{
    // A position out of range is still stored, but the return comes before visible().at(), which
    // must not be given such an index.
    if (!m_sheet.library() || position < 0 || position >= m_cells.numberOfItems()) {
        m_sheet.place().keepAt(position, m_sheet.place().member());
        return;
    }
    m_sheet.library()->browsing();
    m_sheet.place().headFor(position);
    m_sheet.place().enterGroup(position);
    m_sheet.place().setCurrentPhoto(m_sheet.library()->visible().at(position));
    m_stepping.rebuildStrip();
    m_zoom.moveKeepingZoom();
}

void CullKeys::stepSheetSelection(int delta, bool extend)
{
    // The grid's own arrow keys take the same step, so the delegate calls above do the rest.
    if (m_sheet.grid())
        m_sheet.grid()->stepSelection(delta, extend);
}
