// The grid's selection as the user changes it, and the current photo (and the loupe) going
// with it.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QApplication>

#include <algorithm>

bool MainController::previewKey() const
{
    if (m_mode != Mode::loupe)
        return false;
    const QWidget *active = QApplication::activeWindow();
    return !active || (m_preview && active == m_preview.get());
}

void MainController::didSelectItems(const QSet<int> &items)
{
    dropSelection.reset();
    if (!items.isEmpty()) {
        const int highest = *std::max_element(items.begin(), items.end());
        if (m_mode == Mode::grid || highest == m_position)
            m_position = highest;
        else
            previewFollowSheet(highest);
        noteCullPosition(highest);
    }
    updateStatus();
}

void MainController::didDeselectItems(const QSet<int> &)
{
    dropSelection.reset();
    updateStatus();
}

void MainController::previewFollowSheet(int position)
{
    if (!m_library || position < 0 || position >= numberOfItems()) {
        m_position = position;
        return;
    }
    m_library->browsing();
    m_direction = position < m_position ? -1 : 1;
    m_position = position;
    m_member = 0;
    m_cycling = 0;
    m_seenInStack = {0};
    m_currentPhoto = m_library->visible().at(position);
    rebuildStrip();
    moveKeepingZoom();
}

void MainController::stepSheetSelection(int delta, bool extend)
{
    // The grid's own arrow keys take the same step, so the delegate calls above do the rest.
    if (m_grid)
        m_grid->stepSelection(delta, extend);
}
