// Opening folders as sheets: the one road from folders to a tab, rescans, the folder
// panel, and refreshing the tabs an ingest wrote into.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/SheetChrome/StackWaitSheet.h"
#include "KorveloCore/Ingest/CardScanner.h"
#include "KorveloCore/Ingest/IngestPlanner.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Defaults.h"
#include "Platform/RecentDocuments.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QTimer>
#include <QTreeView>

namespace {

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
    const QStringList listed = Defaults::standard().stringListValue(ProjectStore::projectsKey).value_or(QStringList());
    const QString root = QDir::cleanPath(project->root());
    if (std::any_of(listed.cbegin(), listed.cend(), [&](const QString &path) { return QDir::cleanPath(path) == root; }))
        ProjectStore::setCurrent(project);
}

// Every folder path followed by "/", so "Day 1" never holds "Day 10".
QString asPrefix(const QString &folder)
{
    return QDir::cleanPath(folder) + QLatin1Char('/');
}

} // namespace

bool MainController::readsSubfolders(const QStringList &folders)
{
    if (std::any_of(folders.cbegin(), folders.cend(), [](const QString &folder) { return IngestPlanner::isTooBroad(folder); }))
        return false;
    if (std::any_of(folders.cbegin(), folders.cend(), [](const QString &folder) { return !PhotoScanner::scan(folder).isEmpty(); }))
        return false;
    return std::any_of(folders.cbegin(), folders.cend(), [](const QString &folder) {
        return PhotoScanner::hasPhotos(folder, subfolderDepth, subfolderLimit);
    });
}

void MainController::open(const QStringList &folders, bool ask, bool newTab, bool recursive, bool background)
{
    if (!background)
        hideHome();
    if (folders.isEmpty())
        return;
    const bool subfolders = recursive || readsSubfolders(folders);
    const QString &first = folders.first();
    followProject(first);

    const QString key = Library::key(folders);
    for (int index = 0; index < tabs.size(); ++index) {
        const std::shared_ptr<Library> &library = tabs[index]->library;
        if (!library || library->key() != key || library->isRecursive() != subfolders)
            continue;
        if (library->photos().isEmpty()) {
            if (index == currentTab) {
                rescan(std::nullopt);
                return;
            }
            tabs[index]->stale = true;
        }
        selectTab(index);
        return;
    }

    std::optional<QList<Photo>> scanned;
    if (subfolders) {
        scanned = scanWithCancel(folders);
        if (!scanned) {
            showBanner(QStringLiteral("Stopped reading ") + lastComponent(first) + QStringLiteral("'s folders."), false, true);
            return;
        }
    }
    saveTabState();
    const std::shared_ptr<Library> library = wire(Library::make(folders, subfolders, std::move(scanned)));
    chooseCullMode(*library, ask);
    const auto tab = std::make_shared<SheetTab>(library);
    recheckNetworkListing(tab);
    if (!placeTab(tab, newTab, background))
        return;
    Defaults::standard().setValue(lastFolderKey, first);
    RecentDocuments::add(first);
    show(tab, false);
    if (library->photos().isEmpty())
        reportEmptySheet(*library);
    if (library->isStacked() && !quiet)
        waitForStacksSoon(library, stacksOpenedWait);
}

bool MainController::placeTab(const std::shared_ptr<SheetTab> &tab, bool newTab, bool background)
{
    const bool shownHasSheet = currentTab >= 0 && currentTab < tabs.size() && tabs[currentTab]->library;
    if (background && newTab && shownHasSheet) {
        tabs.append(tab);
        refreshTabBar();
        showBanner(tab->library->displayName() + QStringLiteral(" is copied and ready in its own tab."), true, false);
        return false;
    }
    if (tabs.isEmpty() || currentTab < 0 || (newTab && shownHasSheet)) {
        tabs.append(tab);
        currentTab = int(tabs.size()) - 1;
        return true;
    }
    // No write of the sheet it replaces may be lost.
    if (const std::shared_ptr<Library> &old = tabs[currentTab]->library)
        old->waitForWrites();
    tabs[currentTab] = tab;
    return true;
}

void MainController::chooseCullMode(Library &library, bool ask)
{
    const QString &key = library.key();
    if (const std::optional<bool> saved = savedMode(key)) {
        library.setStacked(*saved);
    } else if (Project::containing(library.folders().first())) {
        library.setStacked(true);
        saveMode(key, true);
    } else if (const std::optional<bool> chosen = cullModeDefault()) {
        library.setStacked(*chosen);
        saveMode(key, *chosen);
    } else if (ask && !quiet && library.photos().size() >= 2) {
        const bool stacked = askMode(library.displayName());
        library.setStacked(stacked);
        saveMode(key, stacked);
    }
    if (library.isStacked())
        library.startStacking();
}

void MainController::reportEmptySheet(const Library &library)
{
    const QString &first = library.folders().first();
    const std::optional<Project> project = Project::containing(first);
    if (project && !project->ingested)
        showBanner(QStringLiteral("Nothing ingested into ") + project->name + QStringLiteral(" yet. Put a card in to start."),
                   false, true);
    else if (CardScanner::cardBase(first) || hasDCIM(first))
        showBanner(QStringLiteral("No photos on this card (") + library.displayName() + QStringLiteral(")."), false, false);
    else
        showBanner(QStringLiteral("No photos in ") + library.displayName() + QStringLiteral("."), false, false);
}

void MainController::waitForStacksSoon(const std::shared_ptr<Library> &library, std::chrono::milliseconds after)
{
    QTimer::singleShot(after, this, [this, weak = std::weak_ptr<Library>(library)] {
        const std::shared_ptr<Library> library = weak.lock();
        if (!library || library != m_library || library->stacksReady() || m_stackWait)
            return;
        beginStackWait(library);
    });
}

void MainController::beginStackWait(const std::shared_ptr<Library> &library)
{
    m_stackWait = std::make_unique<StackWaitSheet>(m_window.get(), library->displayName());
    m_stackWait->update(library->stackProgress(), int(library->photos().size()));
    m_stackWait->onDiveIn = [this] {
        // Deleted from the event loop: the dialog's own button is still on the stack.
        if (m_stackWait)
            m_stackWait.release()->deleteLater();
    };
    m_stackWait->panel()->open();
}

void MainController::rescan(const std::optional<QSet<QString>> &select)
{
    if (currentTab < 0 || currentTab >= tabs.size() || !tabs[currentTab]->library)
        return;
    const std::shared_ptr<Library> old = tabs[currentTab]->library;
    old->waitForWrites();
    install(wire(Library::make(old->folders(), old->isRecursive())), old, select, false);
}

void MainController::ingestFinished(const QStringList &folders)
{
    QStringList prefixes;
    for (const QString &folder : folders)
        prefixes.append(asPrefix(folder));
    if (prefixes.isEmpty())
        return;
    std::optional<int> rescanShown;
    for (int index = 0; index < tabs.size(); ++index) {
        const std::shared_ptr<Library> &library = tabs[index]->library;
        if (!library)
            continue;
        const bool affected = std::any_of(library->folders().cbegin(), library->folders().cend(), [&](const QString &folder) {
            const QString path = asPrefix(folder);
            return std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QString &prefix) {
                return path.startsWith(prefix) || prefix.startsWith(path);
            });
        });
        if (!affected)
            continue;
        if (index == currentTab && m_mode == Mode::grid)
            rescanShown = index;
        else
            tabs[index]->stale = true;
    }
    if (rescanShown)
        rescan(std::nullopt);
}

void MainController::pickFolderForTab(bool newTab)
{
    // Qt's own dialog: the desktop's folder dialogs return one folder only.
    auto *dialog = new QFileDialog(m_window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Open"));
    // Where the user last was, as the desktop's own choosers start.
    const QString last = Defaults::standard().stringValue(lastFolderKey).value_or(QString());
    dialog->setDirectory(!last.isEmpty() && QFileInfo(last).isDir() ? QFileInfo(last).absolutePath() : QDir::homePath());
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>(QStringLiteral("treeView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *message = new QLabel(QStringLiteral("Choose a folder of photos (Ctrl-click to open several together)"));
    auto *subfolders = new QCheckBox(QStringLiteral("Include subfolders"));
    subfolders->setChecked(Defaults::standard().boolValue(pickerSubfoldersKey).value_or(false));
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout())) {
        const int row = grid->rowCount();
        grid->addWidget(message, row, 0, 1, -1);
        grid->addWidget(subfolders, row + 1, 0, 1, -1);
    }
    const QPointer<MainController> self(this);
    connect(dialog, &QDialog::finished, dialog, [self, dialog, subfolders, newTab](int result) {
        const bool recursive = subfolders->isChecked();
        Defaults::standard().setValue(pickerSubfoldersKey, recursive);
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty() && self)
            self->open(chosen, true, newTab, recursive, false);
    });
    dialog->open();
}
