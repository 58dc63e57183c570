// The sheet tabs: switching, closing, new and untitled tabs, their titles and the window's.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/FileManager.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/SheetChrome/SheetContainer.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/SheetTabBar.h"
#include "Korvelo/SheetChrome/WindowRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScrollBar>

namespace {

const QString untitledTitle = QStringLiteral("Open Folder");
constexpr int deepestParents = 4;

// Up to `depth` names of the folders enclosing `folder`, nearest last, never the root.
// From the path alone: the folder may be on a drive that is gone.
QStringList enclosingNames(const QString &folder, int depth)
{
    QStringList parents = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parents.isEmpty())
        parents.removeLast();
    return parents.mid(std::max(qsizetype(0), parents.size() - depth));
}

QString abbreviatedHome(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

} // namespace

QStringList MainController::tabTitles(const QList<const Library *> &libraries)
{
    QStringList first;
    for (const Library *library : libraries)
        first.append(library ? library->displayName() : untitledTitle);
    QStringList titles = first;
    for (int depth = 1; depth <= deepestParents; ++depth) {
        QHash<QString, int> counts;
        for (const QString &title : titles)
            ++counts[title];
        bool changed = false;
        for (qsizetype tab = 0; tab < titles.size(); ++tab) {
            const Library *library = libraries[tab];
            if (counts.value(titles[tab]) < 2 || !library || library->title() || library->folders().size() != 1)
                continue;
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

bool MainController::currentTabIsUntitled() const
{
    return currentTab >= 0 && currentTab < tabs.size() && !tabs[currentTab]->library;
}

void MainController::saveTabState()
{
    if (currentTab < 0 || currentTab >= tabs.size() || !m_library)
        return;
    SheetTab &tab = *tabs[currentTab];
    const QList<int> selected = selectedPhotos();
    tab.selected = QSet<int>(selected.cbegin(), selected.cend());
    tab.scroll = QPoint(m_grid->horizontalScrollBar()->value(), m_grid->verticalScrollBar()->value());
    tab.position = m_position;
}

void MainController::selectTab(int index)
{
    if (index < 0 || index >= tabs.size() || index == currentTab)
        return;
    saveTabState();
    currentTab = index;
    show(tabs[index], false);
}

void MainController::newTab()
{
    saveTabState();
    tabs.append(std::make_shared<SheetTab>());
    currentTab = int(tabs.size()) - 1;
    show(tabs[currentTab], false);
}

void MainController::closeTab(int index)
{
    if (index < 0 || index >= tabs.size())
        return;
    if (const std::shared_ptr<Library> &library = tabs[index]->library)
        library->waitForWrites();
    if (m_mode == Mode::loupe && index == currentTab)
        showGrid();
    tabs.removeAt(index);
    if (tabs.isEmpty()) {
        currentTab = -1;
        m_library.reset();
        m_currentPhoto.reset();
        m_pipeline->reset();
        m_grid->reloadData();
        newTab();
        return;
    }
    if (index != currentTab) {
        if (index < currentTab)
            --currentTab;
        refreshTabBar();
        return;
    }
    currentTab = std::min(index, int(tabs.size()) - 1);
    show(tabs[currentTab], false);
}

void MainController::closeOtherTabs(std::optional<int> keeping)
{
    const int kept = keeping.value_or(currentTab);
    if (kept < 0 || kept >= tabs.size())
        return;
    for (qsizetype tab = tabs.size() - 1; tab >= 0; --tab)
        if (tab != kept && tabs[tab]->library)
            tabs[tab]->library->waitForWrites();
    const std::shared_ptr<SheetTab> tab = tabs[kept];
    tabs = {tab};
    currentTab = 0;
    show(tab, false);
}

void MainController::tabMenuAction(int index, const QString &title)
{
    if (title == QLatin1String("Close Tab"))
        closeTab(index);
    else if (title == QLatin1String("Close Other Tabs"))
        closeOtherTabs(index);
    else if (title == QLatin1String("Rescan")) {
        selectTab(index);
        rescan(std::nullopt);
    } else if (index >= 0 && index < tabs.size() && tabs[index]->library)
        FileManager::showItems(tabs[index]->library->folders());
}

void MainController::refreshTabBar()
{
    QList<const Library *> libraries;
    QStringList toolTips;
    for (const std::shared_ptr<SheetTab> &tab : std::as_const(tabs)) {
        libraries.append(tab->library.get());
        QStringList paths;
        if (tab->library)
            for (const QString &folder : tab->library->folders())
                paths.append(abbreviatedHome(folder));
        toolTips.append(paths.join(QLatin1Char('\n')));
    }
    m_tabBar->setTitles(tabTitles(libraries));
    m_tabBar->setToolTips(toolTips);
    m_tabBar->setSelected(std::max(currentTab, 0));
    m_tabBar->setVisible(!tabs.isEmpty());
    m_sheet->relayout();
}

void MainController::setTitle(const QString &title)
{
    if (homeShown) {
        titleBeforeHome = title;
        return;
    }
    m_window->setWindowTitle(title);
}

void MainController::updateTitle()
{
    if (!m_library)
        return;
    const Library &library = *m_library;
    setTitle(library.displayName());
    m_window->setWindowFilePath(library.folders().size() == 1 ? library.folders().first() : QString());
    const bool stacking = library.isStacked() && !library.stacksReady();
    const int photos = std::max(int(library.photos().size()), 1);
    m_statusBar->progress()->setVisible(stacking);
    m_statusBar->progressLabel()->setVisible(stacking);
    m_statusBar->progressLabel()->setText(
        stacking ? QStringLiteral("Stacking %1 of %2").arg(library.stackProgress()).arg(library.photos().size()) : QString());
    m_statusBar->progress()->setValue(stacking ? 100 * library.stackProgress() / photos : 0);
    m_statusBar->relayout();
}

void MainController::focusSheetSoon()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_library && m_mode == Mode::grid && !m_grid->isHidden())
                m_grid->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void MainController::hideHome()
{
    if (!homeShown || !m_windowRoot)
        return;
    m_windowRoot->setOverlay(nullptr);
    homeShown = false;
    if (titleBeforeHome)
        m_window->setWindowTitle(*titleBeforeHome);
    m_grid->setFocus(Qt::OtherFocusReason);
}
