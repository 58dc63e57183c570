// What the controller does on a sheet Library's callbacks: backups of written sidecars,
// redraws, errors, stacking progress and the arrival of facts and metadata.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/BackupActivity/SidecarMirror.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/TimeStripControl.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/SheetChrome/StackWaitSheet.h"

#include <QCoreApplication>
#include <QDialog>

std::shared_ptr<Library> MainController::wire(std::shared_ptr<Library> library)
{
    const QPointer<MainController> self(this);
    library->setUndoStack(&undo(), [self] { return self ? self->m_library : nullptr; });
    // Every written sidecar follows to the backup of the project holding it (on the write
    // queue); a journal that refuses it is told in a red banner.
    library->setOnSidecarWritten([tell = windowMessages().redBanner()](const QString &sidecar) {
        SidecarMirror::sidecarWritten(sidecar, tell);
    });
    const std::weak_ptr<Library> weak = library;
    // Each acts only while its sheet is the one shown; an error is told whichever it is.
    library->onPhotoChanged = [self = QPointer(this), weak](int index) {
        if (self && self->isCurrent(weak))
            self->sheetStatus().photoChanged(index);
    };
    library->onError = [self = QPointer(this)](const QString &message) {
        if (self)
            self->windowMessages().showBanner(message, false, false);
    };
    library->onStackProgress = [self = QPointer(this), weak] {
        if (self && self->isCurrent(weak))
            self->stackProgress();
    };
    library->onBeforeReorder = [self = QPointer(this), weak] {
        if (self && self->isCurrent(weak))
            self->holdPlace();
    };
    library->onInfoReady = [self = QPointer(this), weak] {
        if (self && self->isCurrent(weak))
            self->infoReady();
    };
    library->onMetadataReady = [self = QPointer(this), weak] {
        if (const std::shared_ptr<Library> library = weak.lock(); self && library)
            self->metadataReady(library);
    };
    library->onCredentials = [self = QPointer(this), weak](int index) {
        if (self && self->isCurrent(weak))
            self->sheetStatus().photoChanged(index);
    };
    library->onStacksReady = [self = QPointer(this), weak] {
        if (self && self->isCurrent(weak))
            self->stacksReady();
    };
    return library;
}

std::optional<int> MainController::currentPhotoIndex() const
{
    if (!m_library)
        return std::nullopt;
    const PhotoGroups &groups = m_library->groups();
    const int position = m_place.position();
    if (position < 0 || position >= groups.size())
        return std::nullopt;
    const std::span<const int> members = groups.at(position);
    return members[size_t(std::clamp(m_place.member(), 0, int(members.size()) - 1))];
}

void MainController::holdPlace()
{
    const QList<int> selected = sheetTargets().selectedPhotos();
    m_heldSelection = QSet<int>(selected.cbegin(), selected.cend());
    m_heldCurrent = currentPhotoIndex();
}

void MainController::stacksReady()
{
    m_roles.sheetTabs->endStackWait();
    // The stacks arrive on their own and regroup the same photos: what the user's last
    // command said ("Nothing changed in this folder") is still its answer.
    const QString said = sheetStatus().said();
    // Kept by holdPlace() before the stacks regrouped the sheet.
    const std::optional<QSet<int>> selected = std::exchange(m_heldSelection, std::nullopt);
    sheetToolbarCommands().regroup(std::exchange(m_heldCurrent, std::nullopt),
            selected ? QList<int>(selected->cbegin(), selected->cend()) : QList<int>());
    if (!said.isEmpty())
        sheetStatus().updateStatusSaying(said);
}

void MainController::stackProgress()
{
    sheetTabs().updateTitle();
    m_roles.sheetTabs->showStackProgress(*m_library);
}

void MainController::infoReady()
{
    rebuildPositions();
    m_grid->reloadData();
    if (m_heldSelection) {
        const QList<QList<int>> members = m_library->members();
        QSet<int> items;
        for (qsizetype item = 0; item < members.size(); ++item)
            if (std::any_of(members[item].cbegin(), members[item].cend(),
                            [&](int photo) { return m_heldSelection->contains(photo); }))
                items.insert(int(item));
        m_grid->setSelection(items);
        m_heldSelection.reset();
    }
    if (m_heldCurrent)
        sheetToolbarCommands().placeCurrent(*m_heldCurrent);
    m_heldCurrent.reset();
    timeStripControl().refreshTimeStrip();
    sheetTabs().applyDropSelection();
}

void MainController::metadataReady(const std::shared_ptr<Library> &library)
{
    SidecarMirror::catchUp(SidecarMirror::candidates(library->photos()), windowMessages().redBanner());
    library->scanCredentials();
    if (library != m_library)
        return;
    handMapsToPipeline();
    const QHash<QString, qint64> orientations = library->orientationMap();
    for (auto it = orientations.cbegin(); it != orientations.cend(); ++it)
        m_pipeline->setOrientation(it.key(), int(it.value()));
    // The read ends after the user (or a patch of the sheet) chose photos: they stay
    // chosen, found by path since the read may have regrouped the sheet.
    const QList<int> chosenItems = m_grid->selectedItems();
    const QSet<int> chosen(chosenItems.cbegin(), chosenItems.cend());
    QSet<QString> selected;
    const QHash<QString, int> &positions = m_place.visiblePositions();
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        if (chosen.contains(it.value()))
            selected.insert(it.key());
    rebuildPositions();
    m_grid->reloadData();
    QSet<int> items;
    for (const QString &url : selected)
        if (const std::optional<int> position = m_place.visiblePosition(url))
            items.insert(*position);
    m_grid->setSelection(items);
    sheetTabs().applyDropSelection();
}
