// The main menu's commands that belong to the sheet: the View menu's filters, deselecting,
// the loupe from the menu, bare full screen, tab cycling, arrangements and the pointer tool.
#include "Korvelo/MainWindow/SheetMenuCommands.h"

#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"

SheetMenuCommands::SheetMenuCommands(MainController &main)
    : m_main(main)
{
}

void SheetMenuCommands::viewPhotos(SheetFilter::View view)
{
    const QList<int> selected = m_main.sheetTargets().selectedPhotos();
    m_main.sheetToolbarCommands().changeFilter([&](SheetFilter &filter) {
        filter.view = view;
        if (view == SheetFilter::View::selected)
            filter.selected = QSet<int>(selected.cbegin(), selected.cend());
    });
}

void SheetMenuCommands::viewRating(int tag)
{
    QSet<int> stars;
    if (tag == 0) {
        stars = SheetFilter::everyStar();
    } else {
        for (int rating = tag; rating <= 5; ++rating)
            stars.insert(rating);
    }
    m_main.sheetToolbarCommands().changeFilter([&](SheetFilter &filter) {
        filter.starsOn = true;
        filter.stars = stars;
    });
}

void SheetMenuCommands::viewColorClass(int tag)
{
    m_main.sheetToolbarCommands().changeFilter([tag](SheetFilter &filter) {
        filter.classesOn = true;
        filter.classes = tag == -1 ? SheetFilter::everyClass() : QSet<int>{tag};
    });
}

void SheetMenuCommands::deselectAll()
{
    if (m_main.cullKeys().previewKey())
        return;
    m_main.grid()->setSelection({});
    m_main.sheetStatus().updateStatus();
}

int SheetMenuCommands::lowestSelectedCell() const
{
    const QList<int> selected = m_main.grid()->selectedItems();
    return selected.isEmpty() ? m_main.place().position() : selected.first();
}

void SheetMenuCommands::previewSelection()
{
    if (m_main.cullKeys().previewKey())
        return;
    m_main.previewWiring().showLoupe(lowestSelectedCell());
}

void SheetMenuCommands::toggleBareFullScreen()
{
    if (m_main.place().mode() != MainController::Mode::loupe)
        m_main.previewWiring().showLoupe(lowestSelectedCell());
    m_main.preview()->setBare(!m_main.preview()->isBare());
}

void SheetMenuCommands::cycleTab(int step)
{
    const int count = int(m_main.sheetTabs().tabs().size());
    if (count < 2)
        return;
    m_main.sheetTabs().selectTab((m_main.sheetTabs().currentTab() + step % count + count) % count);
}

void SheetMenuCommands::makeArrangement()
{
    if (!m_main.library())
        return;
    m_main.library()->setArrangement(m_main.library()->currentOrder());
    m_main.sheetToolbarCommands().setSort(SortMethod::arrangement, false);
    m_main.sheetToolbarCommands().refreshToolbar();
    m_main.windowMessages().showBanner(QStringLiteral("Arrangement made: drag photos to change the order"), true, false);
}

void SheetMenuCommands::setCursorMode(bool loupe)
{
    m_main.grid()->setLoupeCursor(loupe);
    m_main.views().toolbar->cursorMode()->setSelectedSegment(loupe ? 1 : 0);
}
