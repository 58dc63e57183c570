// The main menu's commands that belong to the sheet: the View menu's filters, deselecting,
// the loupe from the menu, bare full screen, tab cycling, arrangements and the pointer tool.
#include "Korvelo/MainWindow/SheetMenuCommands.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"
#include "Korvelo/MainWindow/NothingFound.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetFiltering.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetSorting.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusLine.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChoosing.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"

// The copied struct holds references, so the owners behind it must outlive the commands.
SheetMenuCommands::SheetMenuCommands(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void SheetMenuCommands::viewPhotos(SheetFilter::View view)
{
    // Read before the filter changes, so the set holds the photos selected when the command was
    // given, whatever the change does to the selection.
    const QList<int> selected = m_neighbours.cells.selectedPhotos();
    m_neighbours.filtering.changeFilter([&](SheetFilter &filter) {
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
        // Tag 3 collects 3, 4 and 5; tag 5 collects only 5.
        for (int rating = tag; rating <= 5; ++rating)
            stars.insert(rating);
    }
    m_neighbours.filtering.changeFilter([&](SheetFilter &filter) {
        filter.starsOn = true;
        filter.stars = stars;
    });
    // The second argument is false only for tag 5, the one rating with none above it.
    sayIfNoneShows(NothingFound::rated(tag, tag < 5));
}

void SheetMenuCommands::viewColorClass(int tag)
{
    m_neighbours.filtering.changeFilter([tag](SheetFilter &filter) {
        filter.classesOn = true;
        filter.classes = tag == -1 ? SheetFilter::everyClass() : QSet<int>{tag};
    });
    sayIfNoneShows(NothingFound::inClass(tag));
}

// Reads the groups as the filter left them, so it has to run after changeFilter. A library without
// photos stays silent, since there the filter is not what leaves the sheet empty.
void SheetMenuCommands::sayIfNoneShows(const QString &none)
{
    const std::shared_ptr<Library> &library = m_neighbours.sheet.library();
    if (library && library->groups().isEmpty() && !library->photos().isEmpty())
        m_neighbours.status.updateStatusSaying(none);
}

void SheetMenuCommands::deselectAll()
{
    if (m_neighbours.keys.previewKey())
        return;
    m_neighbours.sheet.grid()->setSelection({});
    m_neighbours.status.updateStatus();
}

int SheetMenuCommands::lowestSelectedCell() const
{
    const QList<int> selected = m_neighbours.sheet.grid()->selectedItems();
    // Taking the first item as the lowest relies on the grid listing its selection in ascending
    // order.
    return selected.isEmpty() ? m_neighbours.sheet.place().position() : selected.first();
}

void SheetMenuCommands::previewSelection()
{
    if (m_neighbours.keys.previewKey())
        return;
    m_neighbours.loupe.showLoupe(lowestSelectedCell());
}

void SheetMenuCommands::toggleBareFullScreen()
{
    // A loupe already open keeps its photo; only from another mode is one opened before bare mode
    // is turned over.
    if (m_neighbours.sheet.place().mode() != SheetPlace::Mode::loupe)
        m_neighbours.loupe.showLoupe(lowestSelectedCell());
    m_neighbours.sheet.preview()->setBare(!m_neighbours.sheet.preview()->isBare());
}

void SheetMenuCommands::cycleTab(int step)
{
    const int count = int(m_neighbours.tabs.tabs().size());
    // Also keeps the remainder below from dividing by zero when there are no tabs.
    if (count < 2)
        return;
    // The remainder of a negative step is negative in C++, so count is added before the last one.
    // With 4 tabs, going back 1 from tab 0 gives 0 - 1 + 4 = 3, the last tab; going on 1 from tab
    // 3 gives 8 % 4 = 0.
    m_neighbours.tabs.selectTab((m_neighbours.tabs.currentTab() + step % count + count) % count);
}

void SheetMenuCommands::makeArrangement()
{
    if (!m_neighbours.sheet.library())
        return;
    // The order on show is stored before the sort switches to the arrangement, so that the switch
    // finds this order in place.
    m_neighbours.sheet.library()->setArrangement(m_neighbours.sheet.library()->currentOrder());
    m_neighbours.sorting.setSort(SortMethod::arrangement, false);
    m_neighbours.sorting.refreshToolbar();
    m_neighbours.messages.showBanner(QStringLiteral("Arrangement made: drag photos to change the order"), true, false);
}

void SheetMenuCommands::setCursorMode(bool loupe)
{
    m_neighbours.sheet.grid()->setLoupeCursor(loupe);
    // Segment 0 is selection and 1 the loupe; setting it here keeps the control in step when the
    // mode changes from elsewhere.
    m_neighbours.sheet.views().toolbar->cursorMode()->setSelectedSegment(loupe ? 1 : 0);
}
