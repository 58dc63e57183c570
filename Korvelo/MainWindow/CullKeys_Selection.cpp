// The grid's selection as the user changes it, and the current photo (and the loupe) going
// with it.
#include "Korvelo/MainWindow/CullKeys.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QApplication>

#include <algorithm>

bool CullKeys::previewKey() const
{
    if (m_main.place().mode() != MainController::Mode::loupe)
        return false;
    const QWidget *active = QApplication::activeWindow();
    return !active || (m_main.previewIfMade() && active == m_main.previewIfMade());
}

void CullKeys::didSelectItems(const QSet<int> &items)
{
    m_main.sheetTabs().dropSelection.reset();
    if (!items.isEmpty()) {
        const int highest = *std::max_element(items.begin(), items.end());
        if (m_main.place().mode() == MainController::Mode::grid || highest == m_main.place().position())
            m_main.place().keepAt(highest, m_main.place().member());
        else
            previewFollowSheet(highest);
        m_main.cullPace().noteCullPosition(highest);
    }
    m_main.sheetStatus().updateStatus();
}

void CullKeys::didDeselectItems(const QSet<int> &)
{
    m_main.sheetTabs().dropSelection.reset();
    m_main.sheetStatus().updateStatus();
}

void CullKeys::previewFollowSheet(int position)
{
    if (!m_main.library() || position < 0 || position >= m_main.sheetDataSource().numberOfItems()) {
        m_main.place().keepAt(position, m_main.place().member());
        return;
    }
    m_main.library()->browsing();
    m_main.place().headFor(position);
    m_main.place().enterGroup(position);
    m_main.place().setCurrentPhoto(m_main.library()->visible().at(position));
    m_main.previewWiring().rebuildStrip();
    m_main.loupeTools().moveKeepingZoom();
}

void CullKeys::stepSheetSelection(int delta, bool extend)
{
    // The grid's own arrow keys take the same step, so the delegate calls above do the rest.
    if (m_main.grid())
        m_main.grid()->stepSelection(delta, extend);
}

// The controller is the grid's delegate; what a selection change means is the culling keys'.

void MainController::didSelectItems(const QSet<int> &items) { m_cullKeys->didSelectItems(items); }
void MainController::didDeselectItems(const QSet<int> &items) { m_cullKeys->didDeselectItems(items); }
