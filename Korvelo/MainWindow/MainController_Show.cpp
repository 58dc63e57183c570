// The one road by which a tab's content reaches the window, and the replacement of a
// sheet's Library by a fresh one.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/PhotoPaths.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/ThumbnailOffer.h"
#include "Korvelo/MainWindow/TimeStripControl.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/ProjectPanel/ProjectPanelModel.h"
#include "Korvelo/ProjectPanel/ProjectPanelView.h"
#include "Korvelo/Selects/SelectsHost.h"
#include "Korvelo/Selects/SelectsReview.h"
#include "Korvelo/SheetChrome/EmptySheet.h"
#include "Korvelo/SheetChrome/SheetContainer.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/SheetChrome/TimeStrip.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/LiveRequests.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScrollBar>

namespace {

// The photos of the sheet's project that went out as live requests: their cells carry
// the sent mark.
QSet<QString> sentToLiveRequests(const Library *library)
{
    // Only the first folder decides the project. A sheet with no library, no folders or no project
    // around that folder gets an empty set, and so no marks.
    if (!library || library->folders().isEmpty())
        return {};
    const std::optional<Project> project = Project::containing(library->folders().first());
    return project ? LiveRequests::sent(Project::standardised(project->root())) : QSet<QString>();
}

} // namespace

using PhotoPaths::indicesOf;
using PhotoPaths::pathsOf;

// Passes sameSheet as false, so showing a tab this way ends a review in progress. install() calls
// showTab() directly to keep it.
void MainController::show(const std::shared_ptr<SheetTab> &tab, bool keepPictures)
{
    showTab(tab, keepPictures, false);
}

// Puts the tab's content into the window: first the state that hangs on the library, then which
// views show, then the grid with the tab's selection and scroll. An untitled tab, one without a
// library, stops halfway.
void MainController::showTab(const std::shared_ptr<SheetTab> &tab, bool keepPictures, bool sameSheet)
{
    // The rescan is queued so that it starts from the event loop, after this tab has been fully
    // shown. The flag is cleared at once, so showing the tab again before then does not queue a
    // second one.
    if (tab->stale && tab->library) {
        tab->stale = false;
        QMetaObject::invokeMethod(this, [this] { sheetTabs().rescan(std::nullopt); }, Qt::QueuedConnection);
    }
    windowMessages().hideBanner();
    // Writes still under way in the outgoing library finish before it is let go. Showing the same
    // library again does not wait.
    if (m_library && m_library != tab->library)
        m_library->waitForWrites();
    if (!keepPictures) {
        m_pipeline->reset();
        m_roles.sheetDataSource->forgetPictures();
    }
    m_library = tab->library;
    // The current photo is an index into a library, so it means nothing once another library is in
    // place.
    m_place.setCurrentPhoto(std::nullopt);
    handOverWatch(tab);
    handMapsToPipeline();
    thumbnailOffer().updateThumbOffer();
    m_place.keepAt(tab->position, m_place.member());
    // Must come before the next line, because it empties the set of sent marks that line fills. It
    // keeps the position just restored from the tab and puts the member back to 0.
    resetCulling();
    m_roles.sheetDataSource->sentToLiveRequests() = sentToLiveRequests(tab->library.get());
    // A rescan of the sheet under review keeps the review: only another sheet ends it.
    if (selectsHost().reviewSaved() && !sameSheet) {
        selectsHost().setReviewSaved(std::nullopt);
        selectsHost().setReviewCheck(std::nullopt);
        SelectsReview(selectsHost()).hideBar();
    }
    if (m_place.mode() == Mode::loupe)
        showGrid();

    const bool untitled = !tab->library;
    const bool panelShows = projectsAndPeople().showsProjectPanel(tab);
    if (ProjectPanelView *panel = m_roles.projectsAndPeople->projectPanel())
        panel->setVisible(panelShows);
    // The empty sheet shows only for a tab with no library and no project panel; with the panel
    // up, both it and the grid stay hidden.
    m_views.emptySheet->setHidden(!untitled || panelShows);
    m_grid->setHidden(untitled);
    m_views.toolbar->setHidden(untitled);
    m_views.sheet->relayout();
    if (untitled) {
        const ProjectPanelModel *panelModel = m_roles.projectsAndPeople->projectPanelModel();
        showUntitled(panelShows && panelModel ? panelModel->project().name : QStringLiteral("Open Folder"));
        sheetStatus().updateStatus();
        // What follows needs a library: restorePlace() dereferences m_library without a test.
        return;
    }
    rebuildPositions();
    sheetTabs().updateTitle();
    sheetToolbarCommands().refreshToolbar();
    timeStripControl().refreshTimeStrip();
    sheetTabs().refreshTabBar();
    m_grid->reloadData();
    // Comes after reloadData(), so that the selection and the scroll values are applied to the new
    // sheet's items and not to those of the old one.
    restorePlace(*tab);
    m_grid->setFocus(Qt::OtherFocusReason);
    sheetStatus().updateStatus();
}

// Clears what the previous sheet left in the window: the file path, the progress and its label,
// and the positions. The grid is reloaded even though showTab() has hidden it, so it does not hold
// on to the old items.
void MainController::showUntitled(const QString &title)
{
    m_views.timeStrip->hide();
    setWindowTitle(title);
    m_window->setWindowFilePath(QString());
    m_views.statusBar->progress()->hide();
    m_views.statusBar->progressLabel()->hide();
    m_views.statusBar->progressLabel()->setText(QString());
    m_views.statusBar->progress()->setValue(0);
    m_views.statusBar->relayout();
    m_place.setVisiblePositions({});
    m_grid->reloadData();
    sheetTabs().refreshTabBar();
}

// One watch serves all tabs. A tab losing it stores a mark, and a tab getting it back passes that
// mark on as the start. Going from A to B and back to A thus resumes A from the moment it was
// left.
void MainController::handOverWatch(const std::shared_ptr<SheetTab> &tab)
{
    // The reference is weak, so a tab closed in the meantime locks to null and gets no mark.
    const std::shared_ptr<SheetTab> watched = m_watchedTab.lock();
    if (watched && watched != tab && watched->library)
        watched->watchedUntil = m_sheetWatch.mark();
    // Read before the reset below, which uses the mark up. The tab already being watched has no
    // gap to catch up on and passes none.
    const std::optional<SheetWatch::Mark> since = watched == tab ? std::nullopt : tab->watchedUntil;
    tab->watchedUntil.reset();
    m_watchedTab = tab;
    if (!tab->library) {
        m_sheetWatch.stop();
        return;
    }
    m_sheetWatch.watch(tab->library->folders(), tab->library->isRecursive(), since);
}

// Without a library all three maps are handed over empty, which replaces those of the previous
// sheet.
void MainController::handMapsToPipeline()
{
    QHash<QString, int> orientations;
    if (m_library) {
        const QHash<QString, qint64> map = m_library->orientationMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            orientations.insert(it.key(), int(it.value()));
    }
    m_pipeline->setOrientations(std::move(orientations));
    m_pipeline->setFileDates(m_library ? m_library->fileDateMap() : QHash<QString, QDateTime>());
    m_pipeline->setPairJPEG(m_library ? m_library->pairJPEGMap() : QHash<QString, QString>());
}

void MainController::resetCulling()
{
    m_place.keepAt(m_place.position(), 0);
    m_roles.cullPace->reset();
    m_roles.sheetDataSource->sentToLiveRequests().clear();
}

// Selects an item when at least one of its photos was selected. With members {0}, {1, 2}, {3} and
// photos 2 and 3 selected, items 1 and 2 are chosen.
void MainController::restorePlace(const SheetTab &tab)
{
    const QList<QList<int>> members = m_library->members();
    QSet<int> items;
    for (qsizetype item = 0; item < members.size(); ++item)
        for (int photo : members[item])
            if (tab.selected.contains(photo)) {
                items.insert(int(item));
                break;
            }
    m_grid->setSelection(items);
    m_grid->horizontalScrollBar()->setValue(tab.scroll.x());
    m_grid->verticalScrollBar()->setValue(tab.scroll.y());
}

// Gives every photo of an item that item's position: with members {0}, {1, 2}, photos 1 and 2 both
// map to position 1. Photos that are in no item get no entry, and without a library the map is
// empty.
void MainController::rebuildPositions()
{
    QHash<QString, int> positions;
    if (m_library) {
        const QList<QList<int>> members = m_library->members();
        for (qsizetype position = 0; position < members.size(); ++position)
            for (int photo : members[position])
                positions.insert(m_library->photos().at(photo).url(), int(position));
    }
    m_place.setVisiblePositions(std::move(positions));
}

void MainController::showGrid()
{
    previewWiring().leaveLoupe();
    const int currentTab = sheetTabs().currentTab();
    const QList<std::shared_ptr<SheetTab>> &tabs = sheetTabs().tabs();
    // The index is checked first, as there may be no current tab.
    if (currentTab >= 0 && currentTab < tabs.size() && tabs[currentTab]->stale && tabs[currentTab]->library) {
        tabs[currentTab]->stale = false;
        sheetTabs().rescan(std::nullopt);
    }
    sheetTabs().focusSheetSoon();
}

// Replaces the sheet's library while carrying over its sort, names, person, stacking, filter,
// selection and scroll. Both libraries must be non-null. Passing select overrides the selection to
// restore.
void MainController::install(const std::shared_ptr<Library> &library, const std::shared_ptr<Library> &old,
                             const std::optional<QSet<QString>> &select, bool keepPictures)
{
    const QList<int> selectedNow = sheetTargets().selectedPhotos();
    // Photo indices hold for one library only, so the selection travels as paths: a file at index
    // 5 may sit at index 7 after the rescan. Paths not found in the new library cannot be
    // selected.
    const QSet<QString> chosen = select.value_or(pathsOf(*old, QSet<int>(selectedNow.cbegin(), selectedNow.cend())));
    const QPoint scroll(m_grid->horizontalScrollBar()->value(), m_grid->verticalScrollBar()->value());

    library->setSort(old->sort());
    library->setReversed(old->isReversed());
    library->setCustomName(old->customName());
    // Bound to the new sheet: a reader of the old one would compare against a sheet no
    // longer shown and give every photo an empty context, losing a custom order.
    library->setContextFor(SheetTargets::contextFor(library));
    library->setPerson(old->person());
    library->setTitle(old->title());
    library->setFaceSizes(old->faceSizes());
    if (!old->personPhotos().isEmpty())
        library->setPersonPhotos(indicesOf(*library, pathsOf(*old, old->personPhotos())));
    library->setStacked(old->isStacked());
    if (library->isStacked())
        library->startStacking();

    auto tab = std::make_shared<SheetTab>(library);
    tab->selected = indicesOf(*library, chosen);
    // The copied filter still holds the old library's indices in selected, so these are replaced
    // before the filter is set.
    SheetFilter filter = old->filter();
    filter.selected = tab->selected;
    library->setFilter(filter);
    tab->scroll = scroll;
    if (m_place.mode() == Mode::loupe)
        showGrid();
    sheetTabs().replaceCurrentTab(tab);
    // The true marks this as the same sheet, which keeps a review running.
    showTab(tab, keepPictures, true);
}
