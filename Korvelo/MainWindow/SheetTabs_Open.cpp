// Opening folders as sheets: the one road from folders to a tab, rescans, the folder
// panel, and refreshing the tabs an ingest wrote into.
#include "Korvelo/MainWindow/SheetTabs.h"

#include "Korvelo/Common/Windows/FolderDialog.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/CullMode.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/NetworkListings.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetShowing.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/SheetChrome/StackWaitSheet.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/RecentDocuments.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMap>
#include <QMainWindow>
#include <QTimer>
#include <QTreeView>

namespace {

// Turns a list of folders into a sheet in a tab, and reads a sheet's folders again. open() first
// looks for a tab with the same folders and the same subfolder setting; failing that it builds a
// library, settles stacks or one by one, lets placeTab() put it in the list and shows it. rescan()
// builds a new library for the current tab's folders and hands it to m_showing along with the old
// one. Before a library is replaced its writes are waited for. The wait-for-stacks sheet lives in
// m_stackWait, which is empty whenever none is up.
const QString lastFolderKey = QStringLiteral("lastFolder");
const QString pickerSubfoldersKey = QStringLiteral("openPickerSubfolders");
constexpr int subfolderDepth = 3;
constexpr int subfolderLimit = 200;

QString lastComponent(const QString &path)
{
    return QDir(QDir::cleanPath(path)).dirName();
}

bool hasDCIM(const QString &path)
{
    // Compares whole path components in either case: /media/card/dcim/100 matches,
    // /photos/DCIM-old does not.
    const QStringList components = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(components.cbegin(), components.cend(),
                       [](const QString &component) { return component.toUpper() == QLatin1String("DCIM"); });
}

// The project of the first folder becomes current when the user's list holds it.
void followProject(const QString &folder)
{
    const std::optional<Project> project = Project::containing(folder);
    if (!project)
        return;
    // A missing setting counts as an empty list, so the current project then stays as it is.
    const QStringList listed = Defaults::standard().stringListValue(ProjectStore::projectsKey).value_or(QStringList());
    // Both sides are cleaned, so a trailing slash in the stored list does not prevent a match.
    const QString root = QDir::cleanPath(project->root());
    if (std::any_of(listed.cbegin(), listed.cend(), [&](const QString &path) { return QDir::cleanPath(path) == root; }))
        ProjectStore::setCurrent(project);
}

// Every folder path followed by "/", so "Day 1" never holds "Day 10".
QString asPrefix(const QString &folder)
{
    return QDir::cleanPath(folder) + QLatin1Char('/');
}

// The photo files a sheet lists, with their modification dates: what a rescan may change.
QMap<QString, QDateTime> listing(const Library &library)
{
    // Keyed by photo, so two listings compare equal whatever order the photos came in; a photo
    // without a date gets an invalid one, which equals itself and does not count as a change.
    QMap<QString, QDateTime> files;
    for (const Photo &photo : library.photos())
        files.insert(photo.url(), photo.fileDate().value_or(QDateTime()));
    return files;
}

} // namespace

bool SheetTabs::readsSubfolders(const QStringList &folders)
{
    // Tested first, so that no folder is read when one of them is too broad; that one decides for
    // the whole list.
    if (std::any_of(folders.cbegin(), folders.cend(), [](const QString &folder) { return IngestPlanner::isTooBroad(folder); }))
        return false;
    // One folder with photos of its own is enough to leave subfolders out for all: with photos in
    // A and only in B/1, the answer for A and B is false.
    if (std::any_of(folders.cbegin(), folders.cend(), [](const QString &folder) { return !PhotoScanner::scan(folder).isEmpty(); }))
        return false;
    return std::any_of(folders.cbegin(), folders.cend(), [](const QString &folder) {
        return PhotoScanner::hasPhotos(folder, subfolderDepth, subfolderLimit);
    });
}

void SheetTabs::open(const QStringList &folders, bool ask, bool newTab, bool recursive, bool background)
{
    if (!background)
        m_showing.hideHome();
    if (folders.isEmpty())
        return;
    const bool subfolders = recursive || readsSubfolders(folders);
    const QString &first = folders.first();
    followProject(first);

    const QString key = Library::key(folders);
    for (int index = 0; index < m_tabs.size(); ++index) {
        const std::shared_ptr<Library> &library = m_tabs[index]->library;
        // The same folders may be open twice, once with subfolders and once without; only a tab
        // alike in both is reused.
        if (!library || library->key() != key || library->isRecursive() != subfolders)
            continue;
        // An empty sheet's folders may have gained photos since. The shown tab is read again at
        // once; another is marked stale before selectTab() shows it.
        if (library->photos().isEmpty()) {
            if (index == m_currentTab) {
                rescan(std::nullopt);
                return;
            }
            m_tabs[index]->stale = true;
        }
        selectTab(index);
        return;
    }

    std::optional<QList<Photo>> scanned;
    if (subfolders) {
        // Runs before a tab is touched, so stopping the reading leaves the list and the shown
        // sheet as they were.
        scanned = scanWithCancel(folders);
        if (!scanned) {
            m_messages.showBanner(QStringLiteral("Stopped reading ") + lastComponent(first) + QStringLiteral("'s folders."),
                              false, true);
            return;
        }
    }
    // placeTab() moves the index itself, so the sheet being left is saved while m_currentTab still
    // points at it.
    saveTabState();
    const std::shared_ptr<Library> library = m_showing.wire(Library::make(folders, subfolders, std::move(scanned)));
    chooseCullMode(*library, ask);
    const auto tab = std::make_shared<SheetTab>(library);
    m_listings.recheckNetworkListing(tab);
    // A tab added in the background ends here: it is not shown, and neither the last folder nor
    // the recent documents change.
    if (!placeTab(tab, newTab, background))
        return;
    Defaults::standard().setValue(lastFolderKey, first);
    RecentDocuments::add(first);
    m_showing.show(tab, false);
    if (library->photos().isEmpty())
        reportEmptySheet(*library);
    if (library->isStacked() && !m_window.selfTestRun())
        waitForStacksSoon(library, SheetTabs::stacksOpenedWait);
}

bool SheetTabs::placeTab(const std::shared_ptr<SheetTab> &tab, bool newTab, bool background)
{
    QList<std::shared_ptr<SheetTab>> &tabs = m_tabs;
    int &currentTab = m_currentTab;
    const bool shownHasSheet = currentTab >= 0 && currentTab < tabs.size() && tabs[currentTab]->library;
    // All three must hold. A background tab that finds an untitled tab, or none, takes the ways
    // below and is shown.
    if (background && newTab && shownHasSheet) {
        tabs.append(tab);
        refreshTabBar();
        m_messages.showBanner(tab->library->displayName() + QStringLiteral(" is copied and ready in its own tab."), true,
                          false);
        return false;
    }
    // With three tabs and a sheet shown, a new tab is appended and becomes index 3.
    if (tabs.isEmpty() || currentTab < 0 || (newTab && shownHasSheet)) {
        tabs.append(tab);
        currentTab = int(tabs.size()) - 1;
        return true;
    }
    // No write of the sheet it replaces may be lost.
    if (const std::shared_ptr<Library> &old = tabs[currentTab]->library)
        old->waitForWrites();
    // Reached with `newTab` too when the shown tab is untitled, which is filled rather than left
    // empty beside the new one.
    tabs[currentTab] = tab;
    return true;
}

// The first rule that applies wins: the choice saved for these folders, stacks for a project, the
// user's default, then the question. Every rule but the first saves its result, so the next
// opening finds it. When none applies the library stays as built and nothing is saved, which
// leaves the question open for another time.
void SheetTabs::chooseCullMode(Library &library, bool ask)
{
    const QString &key = library.key();
    if (const std::optional<bool> saved = CullMode::savedMode(key)) {
        library.setStacked(*saved);
    } else if (Project::containing(library.folders().first())) {
        library.setStacked(true);
        CullMode::saveMode(key, true);
    } else if (const std::optional<bool> chosen = CullMode::cullModeDefault()) {
        library.setStacked(*chosen);
        CullMode::saveMode(key, *chosen);
    } else if (ask && !m_window.selfTestRun() && library.photos().size() >= 2) {
        const bool stacked = m_cullMode.askMode(library.displayName());
        library.setStacked(stacked);
        CullMode::saveMode(key, stacked);
    }
    // Started once here, whichever rule turned stacks on.
    if (library.isStacked())
        library.startStacking();
}

void SheetTabs::reportEmptySheet(const Library &library)
{
    const QString &first = library.folders().first();
    const std::optional<Project> project = Project::containing(first);
    // Goes before the card test, so a project still waiting for its first ingest gets the hint
    // about putting in a card.
    if (project && !project->ingested)
        m_messages.showBanner(QStringLiteral("Nothing ingested into ") + project->name
                              + QStringLiteral(" yet. Put a card in to start."),
                          false, true);
    else if (CardScanner::cardBase(first) || hasDCIM(first))
        m_messages.showBanner(QStringLiteral("No photos on this card (") + library.displayName() + QStringLiteral(")."),
                          false, false);
    else
        m_messages.showBanner(QStringLiteral("No photos in ") + library.displayName() + QStringLiteral("."), false, false);
}

void SheetTabs::waitForStacksSoon(const std::shared_ptr<Library> &library, std::chrono::milliseconds after)
{
    // The weak pointer keeps the timer from holding a closed sheet's library alive, and `this` as
    // context drops the call if the tabs are gone.
    QTimer::singleShot(after, this, [this, weak = std::weak_ptr<Library>(library)] {
        const std::shared_ptr<Library> library = weak.lock();
        // Much can happen during the delay: the library may be closed, rescanned into another or
        // no longer shown, its stacks may be ready, or a wait sheet may already be up.
        if (!library || library != m_sheet.library() || library->stacksReady() || m_stackWait)
            return;
        beginStackWait(library);
    });
}

void SheetTabs::beginStackWait(const std::shared_ptr<Library> &library)
{
    m_stackWait = std::make_unique<StackWaitSheet>(m_window.window(), library->displayName());
    // Filled in before it opens, so it shows the present count rather than waiting for the next
    // progress report.
    m_stackWait->update(library->stackProgress(), int(library->photos().size()));
    // release() empties m_stackWait at once, so later calls of showStackProgress() and
    // endStackWait() do nothing while the dialog awaits deletion.
    m_stackWait->onDiveIn = [this] {
        // Deleted from the event loop: the dialog's own button is still on the stack.
        if (m_stackWait)
            m_stackWait.release()->deleteLater();
    };
    m_stackWait->panel()->open();
}

void SheetTabs::rescan(const std::optional<QSet<QString>> &select)
{
    if (m_currentTab < 0 || m_currentTab >= m_tabs.size() || !m_tabs[m_currentTab]->library)
        return;
    // A copy of the pointer, so the old library lives on until install() has swapped it for the
    // new one.
    const std::shared_ptr<Library> old = m_tabs[m_currentTab]->library;
    // The new library reads the same folders, so pending writes must be on disk first or it would
    // list what they are about to change.
    old->waitForWrites();
    m_showing.install(m_showing.wire(Library::make(old->folders(), old->isRecursive())), old, select, false);
}

void SheetTabs::rescanAsked()
{
    // Taken before rescan(), which replaces the library; a photo added, removed, renamed or given
    // another date makes the two listings differ.
    const std::optional<QMap<QString, QDateTime>> before = m_sheet.library() ? std::optional(listing(*m_sheet.library())) : std::nullopt;
    rescan(std::nullopt);
    if (!m_sheet.library())
        return;
    if (before == listing(*m_sheet.library()))
        m_status.updateStatusSaying(QStringLiteral("Nothing changed in this folder"));
    else
        m_status.updateStatusSaying(QStringLiteral("Rescanned: ") + SheetStatus::photoCount(m_sheet.library()->photos().size()));
}

void SheetTabs::ingestFinished(const QStringList &folders)
{
    QStringList prefixes;
    for (const QString &folder : folders)
        prefixes.append(asPrefix(folder));
    if (prefixes.isEmpty())
        return;
    // Only noted in the loop and done after it, because rescan() replaces a library in the list
    // being walked.
    std::optional<int> rescanShown;
    for (int index = 0; index < m_tabs.size(); ++index) {
        const std::shared_ptr<Library> &library = m_tabs[index]->library;
        if (!library)
            continue;
        // Tested both ways: an ingest into /P/Day 1 touches a sheet of /P, and one into /P touches
        // a sheet of /P/Day 1. A sheet of /P/Day 10 is untouched by /P/Day 1, as the closing slash
        // tells them apart.
        const bool affected = std::any_of(library->folders().cbegin(), library->folders().cend(), [&](const QString &folder) {
            const QString path = asPrefix(folder);
            return std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QString &prefix) {
                return path.startsWith(prefix) || prefix.startsWith(path);
            });
        });
        if (!affected)
            continue;
        // In any mode but the grid the shown tab is marked stale instead, so its photos are not
        // replaced while one is being looked at.
        if (index == m_currentTab && m_sheet.place().mode() == SheetPlace::Mode::grid)
            rescanShown = index;
        else
            m_tabs[index]->stale = true;
    }
    if (rescanShown)
        rescan(std::nullopt);
}

void SheetTabs::pickFolderForTab(bool newTab)
{
    QFileDialog *dialog = FolderDialog::make(m_window.window(), QStringLiteral("Open"), QStringLiteral("Open"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Where the user last was, as the desktop's own choosers start.
    const QString last = Defaults::standard().stringValue(lastFolderKey).value_or(QString());
    // Starts in the folder that holds the last one, /photos for /photos/Trip, so it can be picked
    // again beside its neighbours; a last folder that is gone falls back to the home folder.
    dialog->setDirectory(!last.isEmpty() && QFileInfo(last).isDir() ? QFileInfo(last).absolutePath() : QDir::homePath());
    // The list and the tree are the dialog's two ways of showing folders; both need extended
    // selection for Ctrl-click to work in either.
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>(QStringLiteral("treeView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *message = new QLabel(QStringLiteral("Choose a folder of photos (Ctrl-click to open several together)"));
    auto *subfolders = new QCheckBox(QStringLiteral("Include subfolders"));
    subfolders->setChecked(Defaults::standard().boolValue(pickerSubfoldersKey).value_or(false));
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout())) {
        // The first row below the dialog's own; the column span of -1 stretches each widget to the
        // right edge.
        const int row = grid->rowCount();
        grid->addWidget(message, row, 0, 1, -1);
        grid->addWidget(subfolders, row + 1, 0, 1, -1);
    }
    // The dialog is the connection's context and may outlast the tabs, so `self` is tested before
    // it is used.
    const QPointer<SheetTabs> self(this);
    connect(dialog, &QDialog::finished, dialog, [self, dialog, subfolders, newTab](int result) {
        const bool recursive = subfolders->isChecked();
        // Remembered on cancel as well, since it comes before the result is looked at.
        Defaults::standard().setValue(pickerSubfoldersKey, recursive);
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty() && self)
            self->open(chosen, true, newTab, recursive, false);
    });
    dialog->open();
}

void SheetTabs::endStackWait()
{
    if (!m_stackWait)
        return;
    // Closed right away but deleted from the event loop; with m_stackWait empty, a second call
    // returns at the top.
    m_stackWait->panel()->close();
    m_stackWait.release()->deleteLater();
}

void SheetTabs::showStackProgress(const Library &library)
{
    if (m_stackWait)
        m_stackWait->update(library.stackProgress(), int(library.photos().size()));
}
