// The sheet tabs: switching, closing, new and untitled tabs, their titles and the window's.
#include "Korvelo/MainWindow/SheetTabs.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetShowing.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/SheetChrome/SheetContainer.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/SheetTabBar.h"
#include "Korvelo/SheetChrome/StackWaitSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScrollBar>

namespace {

// Keeps the tab list and the current index in step while tabs are switched, added and closed, and
// derives the tab bar and window title from them. Leaving a tab for another follows one order:
// saveTabState() copies the live grid's state into the current record, the index moves, then
// m_showing shows the new record. A tab being closed has its library's writes finished before its
// record leaves the list. An untitled tab is a record without a library.
const QString untitledTitle = QStringLiteral("Open Folder");
// Bounds the rounds in tabTitles(): tabs that still read alike with four enclosing names keep the
// same title.
constexpr int deepestParents = 4;

// Up to `depth` names of the folders enclosing `folder`, nearest last, never the root.
// From the path alone: the folder may be on a drive that is gone.
QStringList enclosingNames(const QString &folder, int depth)
{
    QStringList parents = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parents.isEmpty())
        parents.removeLast();
    // With parents media, disk, Trip and depth 2 this starts at index 1 and gives disk, Trip; a
    // depth beyond the list starts at 0 and gives them all.
    return parents.mid(std::max(qsizetype(0), parents.size() - depth));
}

QString abbreviatedHome(const QString &path)
{
    const QString home = QDir::homePath();
    // The added slash keeps a sibling such as /home/ab from being shortened when the home folder
    // is /home/a.
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

} // namespace

SheetTabs::SheetTabs(const Neighbours &neighbours)
    : m_sheet(neighbours.sheet)
    , m_showing(neighbours.showing)
    , m_window(neighbours.window)
    , m_pictures(neighbours.pictures)
    , m_selection(neighbours.selection)
    , m_status(neighbours.status)
    , m_messages(neighbours.messages)
    , m_cullMode(neighbours.cullMode)
    , m_listings(neighbours.listings)
{
}

SheetTabs::~SheetTabs() = default;

// Each round lengthens only titles that still collide. /p/x/RAW and /q/x/RAW, both displayed as
// "RAW", become "x › RAW" at depth 1, still alike, then "p › x › RAW" and "q › x › RAW" at depth
// 2; round 3 changes nothing and ends the loop.
QStringList SheetTabs::tabTitles(const QList<const Library *> &libraries)
{
    QStringList first;
    for (const Library *library : libraries)
        first.append(library ? library->displayName() : untitledTitle);
    QStringList titles = first;
    for (int depth = 1; depth <= deepestParents; ++depth) {
        // Counted before the round changes a title, so every tab sharing a name is lengthened, not
        // just the first.
        QHash<QString, int> counts;
        for (const QString &title : titles)
            ++counts[title];
        bool changed = false;
        for (qsizetype tab = 0; tab < titles.size(); ++tab) {
            const Library *library = libraries[tab];
            // Untitled tabs, libraries with a title of their own and sheets of several folders
            // keep their name even when it is repeated.
            if (counts.value(titles[tab]) < 2 || !library || library->title() || library->folders().size() != 1)
                continue;
            // Built from the plain name in `first`, not from the last round's title, which already
            // holds enclosing names.
            const QString title = (enclosingNames(library->folders().first(), depth) << first[tab])
                                      .join(QStringLiteral(" › "));
            if (title != titles[tab]) {
                titles[tab] = title;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    return titles;
}

bool SheetTabs::currentTabIsUntitled() const
{
    return m_currentTab >= 0 && m_currentTab < m_tabs.size() && !m_tabs[m_currentTab]->library;
}

void SheetTabs::saveTabState()
{
    // An untitled tab has no photos to remember, so its record stays as it is.
    if (m_currentTab < 0 || m_currentTab >= m_tabs.size() || !m_sheet.library())
        return;
    SheetTab &tab = *m_tabs[m_currentTab];
    const QList<int> selected = m_selection.selectedPhotos();
    // Reads the live selection, so this must run before m_currentTab moves; later, one tab's state
    // would land in another's record.
    tab.selected = QSet<int>(selected.cbegin(), selected.cend());
    tab.scroll = QPoint(m_sheet.grid()->horizontalScrollBar()->value(), m_sheet.grid()->verticalScrollBar()->value());
    tab.position = m_sheet.place().position();
}

void SheetTabs::replaceCurrentTab(std::shared_ptr<SheetTab> tab)
{
    Q_ASSERT(m_currentTab >= 0 && m_currentTab < m_tabs.size());
    m_tabs[m_currentTab] = std::move(tab);
}

void SheetTabs::appendCurrentTab(std::shared_ptr<SheetTab> tab)
{
    m_tabs.append(std::move(tab));
    m_currentTab = int(m_tabs.size()) - 1;
}

void SheetTabs::selectTab(int index)
{
    // Choosing the current tab again does nothing; open() counts on this when the folders are
    // already shown.
    if (index < 0 || index >= m_tabs.size() || index == m_currentTab)
        return;
    saveTabState();
    m_currentTab = index;
    m_showing.show(m_tabs[index], false);
}

void SheetTabs::newTab()
{
    saveTabState();
    m_tabs.append(std::make_shared<SheetTab>());
    m_currentTab = int(m_tabs.size()) - 1;
    m_showing.show(m_tabs[m_currentTab], false);
}

void SheetTabs::closeTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // The wait comes before the record is removed, while the list still holds the library.
    if (const std::shared_ptr<Library> &library = m_tabs[index]->library)
        library->waitForWrites();
    if (m_sheet.place().mode() == SheetPlace::Mode::loupe && index == m_currentTab)
        m_sheet.showGrid();
    m_tabs.removeAt(index);
    if (m_tabs.isEmpty()) {
        // With the index at -1, the saveTabState() inside newTab() returns at once, and the
        // untitled tab becomes index 0.
        m_currentTab = -1;
        m_showing.setLibrary(nullptr);
        m_pictures.pipeline()->reset();
        m_sheet.grid()->reloadData();
        newTab();
        return;
    }
    if (index != m_currentTab) {
        // Closing tab 0 while tab 2 is current makes the same record tab 1; the sheet stays up and
        // only the bar changes.
        if (index < m_currentTab)
            --m_currentTab;
        refreshTabBar();
        return;
    }
    // The right neighbour slides into the closed tab's index; closing the last of three gives
    // min(2, 1) = 1, the left one.
    m_currentTab = std::min(index, int(m_tabs.size()) - 1);
    m_showing.show(m_tabs[m_currentTab], false);
}

void SheetTabs::closeOtherTabs(std::optional<int> keeping)
{
    const int kept = keeping.value_or(m_currentTab);
    if (kept < 0 || kept >= m_tabs.size())
        return;
    for (qsizetype tab = m_tabs.size() - 1; tab >= 0; --tab)
        if (tab != kept && m_tabs[tab]->library)
            m_tabs[tab]->library->waitForWrites();
    // A copy, not a reference: the next line replaces the list it comes from.
    const std::shared_ptr<SheetTab> tab = m_tabs[kept];
    m_tabs = {tab};
    m_currentTab = 0;
    m_showing.show(tab, false);
}

void SheetTabs::tabMenuAction(int index, const QString &title)
{
    // The menu texts are the keys, so they must match what the caller passes; any other title
    // opens the tab's folders in the file manager.
    if (title == QLatin1String("Close Tab"))
        closeTab(index);
    else if (title == QLatin1String("Close Other Tabs"))
        closeOtherTabs(index);
    else if (title == QLatin1String("Rescan")) {
        // rescan() works on the current tab, so the clicked one has to be current first.
        selectTab(index);
        rescan(std::nullopt);
    } else if (index >= 0 && index < m_tabs.size() && m_tabs[index]->library) {
        if (const std::optional<QString> unopened = FileManager::showItems(m_tabs[index]->library->folders()))
            m_messages.showBanner(*unopened, false, false);
    }
}

void SheetTabs::refreshTabBar()
{
    QList<const Library *> libraries;
    QStringList toolTips;
    for (const std::shared_ptr<SheetTab> &tab : std::as_const(m_tabs)) {
        libraries.append(tab->library.get());
        QStringList paths;
        if (tab->library)
            for (const QString &folder : tab->library->folders())
                paths.append(abbreviatedHome(folder));
        // Added for untitled tabs too, as an empty text, to keep tool tips and titles at matching
        // indexes.
        toolTips.append(paths.join(QLatin1Char('\n')));
    }
    m_sheet.views().tabBar->setTitles(tabTitles(libraries));
    m_sheet.views().tabBar->setToolTips(toolTips);
    m_sheet.views().tabBar->setSelected(std::max(m_currentTab, 0));
    m_sheet.views().tabBar->setVisible(!m_tabs.isEmpty());
    m_sheet.views().sheet->relayout();
    emit tabBarRefreshed();
}

void SheetTabs::updateTitle()
{
    if (!m_sheet.library())
        return;
    const Library &library = *m_sheet.library();
    m_showing.setWindowTitle(library.displayName());
    m_window.window()->setWindowFilePath(library.folders().size() == 1 ? library.folders().first() : QString());
    const bool stacking = library.isStacked() && !library.stacksReady();
    // At least 1, so the percentage of an empty sheet never divides by zero; 30 of 120 photos
    // gives 100 * 30 / 120 = 25.
    const int photos = std::max(int(library.photos().size()), 1);
    SheetStatusBar &statusBar = *m_sheet.views().statusBar;
    statusBar.progress()->setVisible(stacking);
    statusBar.progressLabel()->setVisible(stacking);
    statusBar.progressLabel()->setText(
        stacking ? QStringLiteral("Stacking %1 of %2").arg(library.stackProgress()).arg(library.photos().size()) : QString());
    statusBar.progress()->setValue(stacking ? 100 * library.stackProgress() / photos : 0);
    statusBar.relayout();
}

void SheetTabs::focusSheetSoon()
{
    // Queued until control returns to the event loop; the sheet, mode and visibility are tested
    // then, as they may have changed since the call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_sheet.library() && m_sheet.place().mode() == SheetPlace::Mode::grid && !m_sheet.grid()->isHidden())
                m_sheet.grid()->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}
