// The main menu's commands that belong to the sheet: the View menu's filters, deselecting,
// the loupe from the menu, bare full screen, tab cycling, arrangements and the pointer tool.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"

void MainController::viewPhotos(SheetFilter::View view)
{
    const QList<int> selected = sheetTargets().selectedPhotos();
    sheetToolbarCommands().changeFilter([&](SheetFilter &filter) {
        filter.view = view;
        // Only this view replaces the stored set; the others leave filter.selected as it was.
        if (view == SheetFilter::View::selected)
            filter.selected = QSet<int>(selected.cbegin(), selected.cend());
    });
}

void MainController::viewRating(int tag)
{
    QSet<int> stars;
    if (tag == 0) {
        stars = SheetFilter::everyStar();
    } else {
        // A rating means that many stars or more: tag 3 gives 3, 4 and 5, while tag 0 above takes
        // every star.
        for (int rating = tag; rating <= 5; ++rating)
            stars.insert(rating);
    }
    sheetToolbarCommands().changeFilter([&](SheetFilter &filter) {
        filter.starsOn = true;
        filter.stars = stars;
    });
}

void MainController::viewColorClass(int tag)
{
    sheetToolbarCommands().changeFilter([tag](SheetFilter &filter) {
        filter.classesOn = true;
        // Tag -1 stands for every class; another tag, such as 2, shows that class alone.
        filter.classes = tag == -1 ? SheetFilter::everyClass() : QSet<int>{tag};
    });
}

void MainController::deselectAll()
{
    if (cullKeys().previewKey())
        return;
    m_grid->setSelection({});
    sheetStatus().updateStatus();
}

int MainController::lowestSelectedCell() const
{
    const QList<int> selected = m_grid->selectedItems();
    // With nothing selected the current position stands in, so the loupe commands still have a
    // cell to open.
    return selected.isEmpty() ? m_position : selected.first();
}

void MainController::previewSelection()
{
    if (cullKeys().previewKey())
        return;
    previewWiring().showLoupe(lowestSelectedCell());
}

void MainController::toggleBareFullScreen()
{
    // The loupe has to be up before the preview is made bare. Turning bare off again stays in the
    // loupe.
    if (m_mode != Mode::loupe)
        previewWiring().showLoupe(lowestSelectedCell());
    preview()->setBare(!preview()->isBare());
}

void MainController::cycleTab(int step)
{
    const int count = int(tabs.size());
    if (count < 2)
        return;
    // The remainder of a negative step is negative in C++, so count is added before the last
    // remainder: with 4 tabs, step -1 from tab 0 gives (0 - 1 + 4) % 4 = 3, the last tab.
    sheetTabs().selectTab((currentTab + step % count + count) % count);
}

void MainController::makeArrangement()
{
    if (!m_library)
        return;
    // The order on screen is stored before the sort switches to it, so the photos stay where they
    // are until one is dragged. Passing false keeps that order from being reversed.
    m_library->setArrangement(m_library->currentOrder());
    sheetToolbarCommands().setSort(SortMethod::arrangement, false);
    sheetToolbarCommands().refreshToolbar();
    showBanner(QStringLiteral("Arrangement made: drag photos to change the order"), true, false);
}

void MainController::setCursorMode(bool loupe)
{
    m_grid->setLoupeCursor(loupe);
    // The toolbar's segment follows the grid whichever command made the change: 1 is the loupe, 0
    // the other pointer.
    m_toolbar->cursorMode()->setSelectedSegment(loupe ? 1 : 0);
}
