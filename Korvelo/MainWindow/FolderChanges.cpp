// Keeping the sheets in step with the disk: the sheet watch's reports patch the shown
// sheet, other sheets catch up when shown, network listings are checked again, drives that
// come back refill the sheets that opened empty, and folders join the shown sheet.
#include "Korvelo/MainWindow/FolderChanges.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/CullMode.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetShowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetTab.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetWatching.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChanges.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChoosing.h"
#include "KorveloCore/Metadata/OwnWrites.h"
#include "KorveloCore/Photos/PhotoScanner.h"

#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// A write of the program's own counts as its own for this long: its report must not make
// the sheet read back what it has just written.
constexpr double ownWriteSeconds = 10;
// A network share may list a folder before every file is visible; it is listed again.
constexpr int networkRechecksMs[] = {5000, 20000};

// Gives one spelling per file, so that a path through a symbolic link matches its target. A
// missing file has no canonical path and is compared by its cleaned text instead.
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? path : canonical);
}

// The closing slash makes prefix tests stop at a folder boundary: /Volumes/Card/ matches
// /Volumes/Card/DCIM but not /Volumes/Card2.
QString withSlash(const QString &path)
{
    return QDir::cleanPath(path) + QLatin1Char('/');
}

} // namespace

FolderChanges::FolderChanges(const Neighbours &neighbours)
    : m_sheet(neighbours.sheet)
    , m_showing(neighbours.showing)
    , m_window(neighbours.window)
    , m_pictures(neighbours.pictures)
    , m_loupe(neighbours.loupe)
    , m_watch(neighbours.watch)
    , m_tabs(neighbours.tabs)
    , m_loading(neighbours.loading)
    , m_tabChanges(neighbours.tabChanges)
    , m_targets(neighbours.targets)
    , m_selection(neighbours.selection)
    , m_messages(neighbours.messages)
    , m_failures(neighbours.failures)
{
}

FolderChanges::~FolderChanges() = default;

// Sorts each reported file by whether the sheet has it and whether the disk does. Changed photos
// are dealt with at once; removed and new files are gathered until the burst is over. A file that
// neither the sheet nor the disk has is ignored.
void FolderChanges::folderChanged(const QSet<QString> &files)
{
    const std::shared_ptr<Library> &library = m_sheet.library();
    if (!library)
        return;
    // Reports are looked up by resolved path, but what follows uses the sheet's own spelling of
    // the photo's path, which is the value here.
    QHash<QString, QString> photoAt;
    for (const Photo &photo : library->photos())
        photoAt.insert(resolved(photo.url()), photo.url());

    bool restart = false;
    QStringList changed;
    for (const QString &file : files) {
        const QString path = resolved(file);
        const bool exists = QFileInfo::exists(path);
        const auto photo = photoAt.constFind(path);
        if (photo != photoAt.cend() && !exists) {
            m_pendingRemoved.insert(*photo);
            restart = true;
        } else if (photo != photoAt.cend()) {
            // The old picture is dropped for every changed photo, but a new thumbnail is requested
            // at once only for one that is visible.
            m_pictures.pipeline()->forget(*photo);
            if (m_sheet.place().visiblePosition(*photo))
                m_pictures.pipeline()->requestThumb(*photo);
            if (m_sheet.place().mode() == SheetPlace::Mode::loupe && m_sheet.place().currentPhoto()
                && library->photos().at(*m_sheet.place().currentPhoto()).url() == *photo)
                m_loupe.refreshLoupe();
            // Only the reading back is skipped for the program's own writes; the picture was
            // refreshed above either way. A photo written 3 seconds ago is skipped, one written 15
            // seconds ago is read again.
            if (!OwnWrites::recent(*photo, ownWriteSeconds))
                changed.append(*photo);
        } else if (exists) {
            if (SheetWatch::isOfInterest(path))
                m_pendingAdded.insert(path);
            else
                m_pendingOther = true;
            // A new file that is not of interest itself also restarts the wait, and leads to a
            // full rescan rather than a patch.
            restart = true;
        }
    }
    if (!changed.isEmpty())
        library->filesChanged(changed);
    if (!restart)
        return;
    // Each report of the burst pushes the update back: one update covers a card copy. The
    // wait counts from the burst's newest event: the watch delivers it up to its latency late.
    m_folderRescanTimer = std::make_unique<QTimer>();
    m_folderRescanTimer->setSingleShot(true);
    // The timer holds the library weakly, so the update can tell later whether the sheet it was
    // scheduled for is still the current one.
    connect(m_folderRescanTimer.get(), &QTimer::timeout, this,
            [this, weak = std::weak_ptr<Library>(library)] { applyFolderBurst(weak); });
    // With the newest event 200 ms old, the timer runs for folderBurstMs less 200. An event older
    // than the whole wait gives 0, and no known event gives the full wait.
    const qint64 sinceEvent = m_watch.sheetWatch().msSinceNewestEvent().value_or(0);
    m_folderRescanTimer->start(int(std::clamp<qint64>(folderBurstMs - sinceEvent, 0, folderBurstMs)));
}

void FolderChanges::applyFolderBurst(const std::weak_ptr<Library> &scheduledFor)
{
    // The pending sets are emptied before any early return, so changes gathered for one sheet
    // cannot leak into the next burst.
    QSet<QString> removed = std::exchange(m_pendingRemoved, {});
    QSet<QString> added = std::exchange(m_pendingAdded, {});
    const bool other = std::exchange(m_pendingOther, false);
    // This runs from the timer's own timeout, so the timer must not be deleted on the spot;
    // releasing it also leaves the member empty for the next burst.
    m_folderRescanTimer.release()->deleteLater();
    // A sheet shown since then was read from the disk anyway.
    const int currentTab = m_tabs.currentTab();
    if (currentTab < 0 || currentTab >= m_tabs.tabs().size() || !m_showing.isCurrent(scheduledFor)) {
        // The signal is sent on every way out, also when nothing was applied, so a listener
        // waiting for the burst to end is not left hanging.
        emit folderChangesApplied();
        return;
    }
    // The program's own drops and copies patch the sheet themselves; their reports come too.
    QSet<QString> held;
    // The sheet may have changed since the reports came in, so they are compared with what it
    // holds now: removals count only for photos still in it, additions only for files not yet in
    // it.
    for (const Photo &photo : m_sheet.library()->photos())
        held.insert(resolved(photo.url()));
    const auto stillHeld = [&](const QString &url) { return held.contains(resolved(url)); };
    removed.removeIf(std::not_fn(stillHeld));
    added.removeIf(stillHeld);
    if (removed.isEmpty() && added.isEmpty() && !other) {
        emit folderChangesApplied();
        return;
    }
    // In the loupe the sheet is left as it is and only marked stale. The pending sets are already
    // empty, so this flag is all that remembers the change.
    if (m_sheet.place().mode() == SheetPlace::Mode::loupe)
        m_tabs.tabs()[currentTab]->stale = true;
    else if (other)
        m_loading.rescan(std::nullopt);
    else
        updateSheet(removed, added, std::nullopt);
    emit folderChangesApplied();
}

// Replaces the current tab's library with one derived from it, without reading the whole sheet
// again. When no library can be derived, it falls back to a full rescan with the same selection.
void FolderChanges::updateSheet(const QSet<QString> &removed, const QSet<QString> &added,
                                 const std::optional<QSet<QString>> &select)
{
    const int currentTab = m_tabs.currentTab();
    if (currentTab < 0 || currentTab >= m_tabs.tabs().size() || !m_tabs.tabs()[currentTab]->library)
        return;
    const std::shared_ptr<Library> old = m_tabs.tabs()[currentTab]->library;
    // Queued metadata writes are finished first, so that the new library does not start from files
    // still waiting for them.
    old->waitForWrites();
    const std::shared_ptr<Library> derived = Library::derive(*old, removed, added);
    if (!derived) {
        m_loading.rescan(select);
        return;
    }
    m_showing.install(m_showing.wire(derived), old, select, true);
    const QHash<QString, qint64> orientations = derived->orientationMap();
    for (auto it = orientations.cbegin(); it != orientations.cend(); ++it)
        m_pictures.pipeline()->setOrientation(it.key(), int(it.value()));
}

// Counts the photos now and compares later scans with that number. Only a sheet of one network
// folder without subfolders is checked, which is what the plain scan below can be compared with.
void FolderChanges::recheckNetworkListing(const std::shared_ptr<SheetTab> &tab)
{
    const std::shared_ptr<Library> library = tab->library;
    if (!library || library->isRecursive() || library->folders().size() != 1 || !library->onNetwork())
        return;
    const qsizetype noted = library->photos().size();
    const QString folder = library->folders().first();
    const std::weak_ptr<Library> weakLibrary = library;
    const std::weak_ptr<SheetTab> weakTab = tab;
    const QPointer<FolderChanges> self(this);
    // The pending checks keep neither tab nor library alive, and they lapse once the tab holds
    // another library. A rescan that replaces it after 5 seconds thus also cancels the check at
    // 20.
    const auto stillHolds = [weakLibrary, weakTab] {
        const std::shared_ptr<SheetTab> tab = weakTab.lock();
        const std::shared_ptr<Library> library = weakLibrary.lock();
        return tab && library && tab->library == library;
    };
    for (int delay : networkRechecksMs)
        QTimer::singleShot(delay, this, [=] {
            if (!stillHolds())
                return;
            // Listing a share can be slow, so it runs on a pool thread. Only growth counts: with
            // 100 photos noted, a scan finding 100 or fewer changes nothing.
            QThreadPool::globalInstance()->start([=] {
                if (!stillHolds() || PhotoScanner::scan(folder, false).size() <= noted)
                    return;
                // The result is posted to the application object, not to this one, which may be
                // gone by then; everything is checked again on the main thread before the tab is
                // touched.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [=] {
                        const std::shared_ptr<SheetTab> tab = weakTab.lock();
                        if (!self || !stillHolds() || !self->m_tabs.tabs().contains(tab))
                            return;
                        if (self->m_tabs.tabs().indexOf(tab) != self->m_tabs.currentTab()
                            || self->m_sheet.place().mode() == SheetPlace::Mode::loupe)
                            tab->stale = true;
                        else
                            self->m_loading.rescan(std::nullopt);
                    },
                    Qt::QueuedConnection);
            });
        });
}

// Only sheets without photos are refilled. One folder on the volume is enough for a sheet to hand
// over all its folders.
void FolderChanges::driveMounted(const QString &volume)
{
    const QString root = withSlash(volume);
    QStringList folders;
    for (const std::shared_ptr<SheetTab> &tab : m_tabs.tabs()) {
        const std::shared_ptr<Library> &library = tab->library;
        if (!library || !library->photos().isEmpty())
            continue;
        const QStringList &own = library->folders();
        if (std::any_of(own.cbegin(), own.cend(), [&](const QString &folder) { return withSlash(folder).startsWith(root); }))
            folders += own;
    }
    if (!folders.isEmpty())
        m_tabChanges.ingestFinished(folders);
}

// Builds a new library over the old and new folders, carries the old sheet's settings and
// selection across, and puts it in the current tab's place. Without a current sheet the folders
// are simply opened.
void FolderChanges::addFolders(const QStringList &folders)
{
    const int current = m_tabs.currentTab();
    if (current < 0 || current >= m_tabs.tabs().size() || !m_tabs.tabs()[current]->library) {
        m_loading.open(folders, true, false, false, false);
        return;
    }
    const std::shared_ptr<Library> old = m_tabs.tabs()[current]->library;
    QStringList grown = old->folders();
    // Folders are compared by cleaned path, so /a/b/ and /a/b count as one, also when both are in
    // the list being added.
    QSet<QString> present;
    for (const QString &folder : grown)
        present.insert(QDir::cleanPath(folder));
    for (const QString &folder : folders)
        if (!present.contains(QDir::cleanPath(folder))) {
            present.insert(QDir::cleanPath(folder));
            grown.append(folder);
        }
    if (grown.size() == old->folders().size())
        return;

    // Positions shift when folders join, so the selection is remembered by path and turned back
    // into positions in the new library.
    QSet<QString> selected;
    for (int photo : m_selection.selectedPhotos())
        selected.insert(old->photos().at(photo).url());
    old->waitForWrites();
    const std::shared_ptr<Library> library = m_showing.wire(Library::make(grown, old->isRecursive()));
    // Face sizes and arrangements belong to the old sheet's photos.
    const SortMethod sort = old->sort();
    library->setSort(sort == SortMethod::faceSize || sort == SortMethod::arrangement ? SortMethod::captureTime : sort);
    library->setReversed(old->isReversed());
    library->setCustomName(old->customName());
    library->setContextFor(SheetTargets::contextFor(library));
    library->setStacked(old->isStacked());
    if (library->isStacked())
        library->startStacking();
    CullMode::saveMode(library->key(), library->isStacked());

    auto tab = std::make_shared<SheetTab>(library);
    for (qsizetype index = 0; index < library->photos().size(); ++index)
        if (selected.contains(library->photos()[index].url()))
            tab->selected.insert(int(index));
    if (m_sheet.place().mode() == SheetPlace::Mode::loupe)
        m_sheet.showGrid();
    m_tabChanges.replaceCurrentTab(tab);
    m_showing.show(tab, false);
    if (library->isStacked() && !m_window.selfTestRun())
        m_tabChanges.waitForStacksSoon(library, TabChanges::stacksOpenedWait);
}

// Follows a folder that was renamed or moved, or is gone when no new path is given. If /p/2023
// becomes /p/2024, a sheet on /p/2023/May reopens on /p/2024/May; without a new path it opens /p,
// the parent of the old folder.
void FolderChanges::folderMoved(const QString &old, const std::optional<QString> &now)
{
    const std::shared_ptr<Library> &library = m_sheet.library();
    if (!library)
        return;
    const QString oldPath = QDir::cleanPath(old);
    const QString under = withSlash(oldPath);
    for (const QString &folder : library->folders()) {
        const QString path = QDir::cleanPath(folder);
        if (path != oldPath && !path.startsWith(under))
            continue;
        const QString reopened = now ? QDir::cleanPath(*now) + path.mid(oldPath.size()) : QFileInfo(oldPath).path();
        m_loading.open({reopened}, false, false, false, false);
        return;
    }
    // None of the sheet's own folders moved, but photos from deeper inside may have, as in a sheet
    // that includes subfolders; reading it again is enough then.
    const QList<Photo> &photos = library->photos();
    if (std::any_of(photos.cbegin(), photos.cend(),
                    [&](const Photo &photo) { return QDir::cleanPath(photo.url()).startsWith(under); }))
        m_loading.rescan(std::nullopt);
}

// Asks the disk about each photo instead of taking the list at its word, so photos whose files are
// still there stay in the sheet.
void FolderChanges::dropVanished(const QList<Photo> &photos)
{
    QSet<QString> gone;
    for (const Photo &photo : photos)
        if (!QFileInfo::exists(photo.url()))
            gone.insert(photo.url());
    if (!gone.isEmpty())
        updateSheet(gone, {}, std::nullopt);
}
