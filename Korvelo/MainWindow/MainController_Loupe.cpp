// The loupe's side of the controller, as far as the grid and rotation need it so far.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"

void MainController::showLoupe(int position)
{
    if (!m_library)
        return;
    m_mode = Mode::loupe;
    m_position = position;
    m_currentPhoto = m_library->visible().at(position);
    refreshLoupe();
}

void MainController::showInfo() {}

void MainController::refreshLoupe() {}

void MainController::leaveZoom() {}

void MainController::layOutLoupeOverlays() {}

void MainController::rebuildStrip() {}

void MainController::moveKeepingZoom()
{
    refreshLoupe();
}

void MainController::step(int delta)
{
    const int target = m_position + delta;
    if (target >= 0 && target < numberOfItems())
        previewFollowSheet(target);
}
