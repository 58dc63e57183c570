#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/BuiltLater.h"
#include "Korvelo/MainWindow/CropTool.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/CullMode.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"
#include "Korvelo/MainWindow/FindCommands.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/LoupeClipping.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/PhotoDrag.h"
#include "Korvelo/MainWindow/PhotoMenus.h"
#include "Korvelo/MainWindow/PhotoRotation.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/ReferencePhoto.h"
#include "Korvelo/MainWindow/SettingsPanels.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetMagnifier.h"
#include "Korvelo/MainWindow/SheetMenuCommands.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/ThumbnailOffer.h"
#include "Korvelo/MainWindow/TimeStripControl.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/MainWindow/WindowSelectsHost.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/StackWaitSheet.h"
#include "Platform/DesktopSearch.h"
#include "Platform/OperationQueue.h"

#include <QMainWindow>
#include <QTimer>
#include <QUndoStack>

MainController::MainController(QObject *parent)
    : QObject(parent)
    , m_windowMessages(std::make_unique<WindowMessages>(*this))
    , m_sheetDataSource(std::make_unique<SheetDataSource>(SheetDataSource::Neighbours{
          *this, *this, *this, *this, builtLater<GridContextMenu>(m_photoMenus), builtLater<LoupeStepping>(m_previewWiring),
          builtLater<CellSelection>(m_sheetTargets), builtLater<PhotoTurns>(m_photoRotation),
          builtLater<InfoShowing>(m_metadataPanels)}))
    , m_sheetToolbarCommands(std::make_unique<SheetToolbarCommands>(SheetToolbarCommands::Neighbours{
          *this, *this, *this, builtLater<CellSelection>(m_sheetTargets), builtLater<StatusSaying>(m_sheetStatus),
          builtLater<TabChanges>(m_sheetTabs), builtLater<LoupeRefresh>(m_previewWiring),
          builtLater<PhotoSharing>(m_sheetOutput)}))
    , m_sheetTargets(std::make_unique<SheetTargets>(
          SheetTargets::Neighbours{*this, *this, *this, *m_windowMessages, builtLater<StatusSaying>(m_sheetStatus)}))
    , m_sheetStatus(std::make_unique<SheetStatus>(SheetStatus::Neighbours{
          *this, *this, *this, m_place, *m_sheetTargets, *m_sheetTargets, builtLater<BackupStatusLine>(m_backgroundStatus),
          builtLater<LoupeRefresh>(m_previewWiring), builtLater<ReferencePicture>(m_reference),
          builtLater<ProjectViewShowing>(m_projectsAndPeople)}))
    , m_backgroundStatus(std::make_unique<BackgroundStatus>(*this, *this, *this, *m_sheetTargets))
    , m_cullMode(std::make_unique<CullMode>(*this))
    , m_cullPace(std::make_unique<CullPace>(m_place))
    , m_sheetTabs(std::make_unique<SheetTabs>(SheetTabs::Neighbours{*this, *this, *this, *this, *m_sheetTargets, *m_sheetStatus,
                                                                    *m_windowMessages, *m_cullMode, *this}))
    , m_thumbnailOffer(
          std::make_unique<ThumbnailOffer>(ThumbnailOffer::Neighbours{*this, *this, *this, *m_sheetTabs, *m_windowMessages}))
    , m_previewWiring(std::make_unique<PreviewWiring>(PreviewWiring::Neighbours{
          *this, *this, *this, *m_sheetDataSource, *m_sheetDataSource, *m_sheetDataSource, *m_sheetDataSource, *m_cullPace,
          *m_sheetStatus, [this] { emit preferencesRequested(); }},
          PreviewWiring::LaterNeighbours{
              builtLater<LoupePaneZoom>(m_loupeTools), builtLater<LoupeZoomControl>(m_loupeTools),
              builtLater<LoupeInfo>(m_loupeTools), builtLater<CurrentFile>(m_loupeTools),
              builtLater<ZoomedPicture>(m_loupeTools), builtLater<ReferenceControl>(m_reference),
              builtLater<ReferenceFollowing>(m_reference), builtLater<CropOverlay>(m_cropTool),
              builtLater<PreviewRotation>(m_photoRotation), builtLater<InfoShowing>(m_metadataPanels),
              builtLater<PhotoEditing>(m_sheetOutput), builtLater<PhotoSharing>(m_sheetOutput),
              builtLater<PhotoDeleting>(m_folderChanges), builtLater<LoupeMenu>(m_photoMenus),
              builtLater<SheetFollowing>(m_cullKeys), builtLater<SelectsHost>(m_selectsHost),
              [this] { return commandNeighbours(); }}))
    , m_reference(std::make_unique<ReferencePhoto>(ReferencePhoto::Neighbours{
          *this, *this, *m_previewWiring, builtLater<LoupeZoomControl>(m_loupeTools), builtLater<LoupeShared>(m_loupeTools)}))
    , m_cropTool(std::make_unique<CropTool>(CropTool::Neighbours{*this, *m_sheetTargets, *m_windowMessages,
                                                                 builtLater<ZoomedPicture>(m_loupeTools),
                                                                 builtLater<ClippingControl>(m_loupeClipping)}))
    , m_loupeTools(std::make_unique<LoupeTools>(LoupeTools::Neighbours{*this, *this, *m_sheetDataSource, *m_sheetDataSource,
                                                                       *m_previewWiring, *m_previewWiring, *m_previewWiring,
                                                                       *m_reference, *m_cropTool}))
    , m_loupeClipping(std::make_unique<LoupeClipping>(LoupeClipping::Neighbours{*this, *this, *m_loupeTools}))
    , m_sheetMagnifier(std::make_unique<SheetMagnifier>(SheetMagnifier::Neighbours{
          *this, *m_sheetDataSource, *this, *m_loupeTools, *m_reference, *m_previewWiring}))
    , m_photoRotation(std::make_unique<PhotoRotation>(PhotoRotation::Neighbours{*this, *this, *m_sheetTargets, *m_previewWiring,
                                                                             *m_previewWiring, undo()}))
    , m_folderChanges(std::make_unique<FolderChanges>(FolderChanges::Neighbours{
          *this, *this, *this, *this, *m_previewWiring, *this, *m_sheetTabs, *m_sheetTabs, *m_sheetTabs, *m_sheetTargets,
          *m_sheetTargets, *m_windowMessages, *m_windowMessages}))
    , m_timeStripControl(std::make_unique<TimeStripControl>(*this, *this, *m_sheetToolbarCommands))
    , m_panelWindows(std::make_unique<PanelWindows>())
    , m_metadataPanels(std::make_unique<MetadataPanels>(MetadataPanels::Neighbours{
          *this, *this, *this, *m_sheetTargets, *m_sheetTargets, *m_panelWindows, *m_windowMessages, *m_folderChanges,
          *m_sheetToolbarCommands}))
    , m_settingsPanels(std::make_unique<SettingsPanels>(SettingsPanels::Neighbours{
          *this, *m_panelWindows, *m_windowMessages, *m_metadataPanels, *this, *this, *m_previewWiring}))
    , m_sheetOutput(std::make_unique<SheetOutput>(SheetOutput::Neighbours{
          *this, *this, *this, *m_sheetTargets, *m_windowMessages, *m_panelWindows, m_sheetStatus->onCredentialsPhoto}))
    , m_findCommands(std::make_unique<FindCommands>(FindCommands::Neighbours{
          *this, *this, *this, *m_panelWindows, *m_sheetTargets, *m_sheetToolbarCommands, *m_sheetTabs}))
    , m_projectsAndPeople(std::make_unique<ProjectsAndPeople>(ProjectsAndPeople::Neighbours{
          *this, *this, *this, *this, *this, *m_sheetTabs, *m_sheetTabs, *m_sheetTabs, *m_sheetTabs, *m_sheetToolbarCommands,
          *m_findCommands, *m_panelWindows, *m_windowMessages}))
    , m_sheetMenuCommands(std::make_unique<SheetMenuCommands>(SheetMenuCommands::Neighbours{
          *this, *this, *m_sheetTargets, *m_sheetToolbarCommands, *m_sheetToolbarCommands, *m_sheetTabs, *m_previewWiring,
          *m_sheetStatus, *m_windowMessages}))
    , m_photoMenus(std::make_unique<PhotoMenus>(PhotoMenus::Neighbours{
          *this, *this, *m_sheetDataSource, *this, *m_sheetTargets, *m_sheetOutput}))
    , m_photoDrag(std::make_unique<PhotoDrag>(
          PhotoDrag::Neighbours{*this, *m_folderChanges, *m_sheetToolbarCommands, *m_sheetTargets}))
    , m_selectsHost(std::make_unique<WindowSelectsHost>(WindowSelectsHost::Neighbours{
          *this, *this, *this, *m_sheetTargets, *m_sheetTargets, *m_sheetDataSource, *m_sheetToolbarCommands,
          *m_previewWiring, *m_cullPace, *m_sheetStatus, *m_windowMessages, *m_backgroundStatus}))
    , m_cullKeys(std::make_unique<CullKeys>(CullKeys::Neighbours{*this, *m_sheetDataSource, *m_previewWiring, *m_loupeTools,
                                                                 *m_cropTool, *m_reference, *m_loupeClipping, *m_metadataPanels,
                                                                 *m_sheetOutput, *m_windowMessages, *m_sheetTabs, *m_cullPace,
                                                                 *m_sheetStatus}))
    , m_thumbOffer(new ThumbOfferBar)
{
    m_sheetOutput->editorApps = [this] { return m_sheetOutput->editorChoices(); };
    m_sheetOutput->preferredEditor = [] { return SheetOutput::chosenEditor(); };
    m_sheetToolbarCommands->showCustomSorts = [this] { m_metadataPanels->openCustomSorts(); };
    m_thumbnailOffer->showSettings = [this] { emit preferencesRequested(); };
    m_thumbnailOffer->setUpThumbOffer();
    buildWindow();
    m_sheetStatus->onStatusChanged = [status = m_sheetStatus.get()] { status->refreshStatus(); };
    m_sheetToolbarCommands->setUpToolbar();
    m_settingsPanels->observePairJPEGSetting();
    connect(this, &MainController::preferencesRequested, m_settingsPanels.get(), &SettingsPanels::showPreferences);
}

MainController::~MainController()
{
    // The window's views call back into the controller: they go first.
    m_window.reset();
    qDeleteAll(panelWindows().panels);
    m_metadataPanels.reset();
    if (m_thumbOffer && !m_thumbOffer->parent())
        delete m_thumbOffer;
}

QUndoStack &MainController::undo()
{
    static QUndoStack *const stack = [] {
        auto *made = new QUndoStack;
        made->setUndoLimit(200);
        return made;
    }();
    return *stack;
}

void MainController::setLibrary(std::shared_ptr<Library> library)
{
    m_library = library ? wire(std::move(library)) : nullptr;
    m_place.setCurrentPhoto(std::nullopt);
}

// What a selection change in the grid means is the culling keys'.
void MainController::didSelectItems(const QSet<int> &items) { m_cullKeys->didSelectItems(items); }
void MainController::didDeselectItems(const QSet<int> &items) { m_cullKeys->didDeselectItems(items); }

bool MainController::canDragItems(const QList<int> &items) { return m_photoDrag->canDrag(items); }
QMimeData *MainController::dragData(const QList<int> &items) { return m_photoDrag->dragData(items); }
bool MainController::canDrop(const QMimeData *data) { return m_photoDrag->canRearrange(data); }
bool MainController::acceptDrop(const QMimeData *data, int position) { return m_photoDrag->rearrange(data, position); }

void MainController::recheckNetworkListing(const std::shared_ptr<SheetTab> &tab)
{
    m_folderChanges->recheckNetworkListing(tab);
}

CommandNeighbours MainController::commandNeighbours()
{
    return {*this, *m_sheetTargets, *m_windowMessages, *m_sheetTabs, *m_folderChanges, *m_panelWindows, *m_sheetOutput};
}

QWidget *MainController::keyWindow()
{
    return previewKey() ? static_cast<QWidget *>(preview()) : window();
}

bool MainController::previewKey() const
{
    return m_cullKeys->previewKey();
}

QList<int> MainController::keyTargets() const
{
    return m_cullKeys->targets();
}

void MainController::showTask(const TaskRow &row)
{
    if (m_views.navigator)
        m_views.navigator->showTask(row);
}

void MainController::endTask(const QString &key)
{
    if (m_views.navigator)
        m_views.navigator->endTask(key);
}

void MainController::setPipeline(ImagePipeline *pipeline)
{
    m_pipeline = pipeline;
    if (!pipeline)
        return;
    QPointer<MainController> self(this);
    pipeline->setOnThumbReady([self](const QString &file) {
        if (self)
            self->previewWiring().thumbArrived(file);
    });
    // The cell repaints with its note that the file holds no picture to show.
    pipeline->setOnThumbMissing([self](const QString &file) {
        if (self)
            self->sheetDataSource().thumbReady(file);
    });
    pipeline->setOnLoupeReady([self](const QString &file) {
        if (self)
            self->previewWiring().loupeImageArrived(file);
    });
    if (m_grid)
        m_sheetDataSource->fitThumbsTo(m_grid->pictureBox());
}
