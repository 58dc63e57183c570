/*
 * Builds the objects that do the main window's work, hands them references to one another, and
 * then mostly passes calls on to them. The constructor fixes the order: a role that already exists
 * is handed over dereferenced, one still to come goes through builtLater, and the window is built
 * once the roles stand. At run time the grid's selection and drag calls, and the pipeline's
 * picture callbacks, enter here and go straight to the role that answers them. The roles share the
 * controller itself as their view of the window and sheet, along with m_place and the one undo
 * stack. The destructor takes things down in an order of its own, because views and panels still
 * reach into the roles while they go.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/Seams/Window/BuiltLater.h"
#include "Korvelo/MainWindow/CropTool.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/CullMode.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"
#include "Korvelo/FindCommands/FindCommands.h"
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
#include "Platform/Desktop/DesktopSearch.h"
#include "Platform/Threads/OperationQueue.h"

#include <QMainWindow>
#include <QTimer>
#include <QUndoStack>

// The order of the statements in the body is a dependency order. Before moving a role, check that
// whatever it receives as *m_roles.x has been made above it; at the start the role pointers are
// null, and dereferencing one is undefined behaviour. A role needed earlier than it can be made
// has to go through builtLater.
MainController::MainController(QObject *parent)
    : QObject(parent)
    , m_thumbOffer(new ThumbOfferBar)
{
    // Needs nothing but the controller, and several roles below take it dereferenced, so it comes
    // first.
    m_roles.windowMessages = std::make_unique<WindowMessages>(*this);
    // These neighbours do not exist yet, so builtLater gets the m_roles member itself, not the
    // object in it. The constructor of SheetDataSource must not call them. The loop is real:
    // photoMenus, for one, takes *m_roles.sheetDataSource in turn.
    m_roles.sheetDataSource = std::make_unique<SheetDataSource>(
        SheetDataSource::Neighbours{*this, *this, *this, *this, builtLater<GridContextMenu>(m_roles.photoMenus),
            builtLater<LoupeStepping>(m_roles.previewWiring), builtLater<CellSelection>(m_roles.sheetTargets),
            builtLater<PhotoTurns>(m_roles.photoRotation), builtLater<InfoShowing>(m_roles.metadataPanels)});
    m_roles.sheetToolbarCommands = std::make_unique<SheetToolbarCommands>(
        SheetToolbarCommands::Neighbours{*this, *this, *this, builtLater<CellSelection>(m_roles.sheetTargets),
            builtLater<StatusSaying>(m_roles.sheetStatus), builtLater<TabChanges>(m_roles.sheetTabs),
            builtLater<LoupeRefresh>(m_roles.previewWiring), builtLater<PhotoSharing>(m_roles.sheetOutput)});
    m_roles.sheetTargets = std::make_unique<SheetTargets>(
        SheetTargets::Neighbours{*this, *this, *this, *m_roles.windowMessages, builtLater<StatusSaying>(m_roles.sheetStatus)});
    // The same object can fill several places in a Neighbours list, one for each interface it is
    // used through; here sheetTargets is passed twice. The list is filled by position, so keep the
    // order when adding to it.
    m_roles.sheetStatus = std::make_unique<SheetStatus>(
        SheetStatus::Neighbours{*this, *this, *this, m_place, *m_roles.sheetTargets, *m_roles.sheetTargets,
            builtLater<BackupStatusLine>(m_roles.backgroundStatus), builtLater<LoupeRefresh>(m_roles.previewWiring),
            builtLater<ReferencePicture>(m_roles.reference), builtLater<ProjectViewShowing>(m_roles.projectsAndPeople)});
    m_roles.backgroundStatus = std::make_unique<BackgroundStatus>(*this, *this, *this, *m_roles.sheetTargets);
    m_roles.cullMode = std::make_unique<CullMode>(*this);
    // Works on the controller's own m_place, which sheetStatus was given too, so they see the same
    // current photo.
    m_roles.cullPace = std::make_unique<CullPace>(m_place);
    m_roles.sheetTabs = std::make_unique<SheetTabs>(SheetTabs::Neighbours{*this, *this, *this, *this, *m_roles.sheetTargets,
        *m_roles.sheetStatus, *m_roles.windowMessages, *m_roles.cullMode, *this});
    m_roles.thumbnailOffer = std::make_unique<ThumbnailOffer>(
        ThumbnailOffer::Neighbours{*this, *this, *this, *m_roles.sheetTabs, *m_roles.windowMessages});
    // The loupe's roles need one another in a ring: loupeTools takes previewWiring, reference and
    // cropTool, while those three reach back to loupeTools. The ring is opened here by making
    // previewWiring first with its partners as LaterNeighbours. commandNeighbours() is wrapped in
    // a lambda for the same reason: it dereferences folderChanges, panelWindows and sheetOutput,
    // which are still null at this point.
    m_roles.previewWiring
        = std::make_unique<PreviewWiring>(PreviewWiring::Neighbours{*this, *this, *this, *m_roles.sheetDataSource,
                                              *m_roles.sheetDataSource, *m_roles.sheetDataSource, *m_roles.sheetDataSource,
                                              *m_roles.cullPace, *m_roles.sheetStatus, [this] { emit preferencesRequested(); }},
            PreviewWiring::LaterNeighbours{builtLater<LoupePaneZoom>(m_roles.loupeTools),
                builtLater<LoupeZoomControl>(m_roles.loupeTools), builtLater<LoupeInfo>(m_roles.loupeTools),
                builtLater<CurrentFile>(m_roles.loupeTools), builtLater<ZoomedPicture>(m_roles.loupeTools),
                builtLater<ReferenceControl>(m_roles.reference), builtLater<ReferenceFollowing>(m_roles.reference),
                builtLater<CropOverlay>(m_roles.cropTool), builtLater<PreviewRotation>(m_roles.photoRotation),
                builtLater<InfoShowing>(m_roles.metadataPanels), builtLater<PhotoEditing>(m_roles.sheetOutput),
                builtLater<PhotoSharing>(m_roles.sheetOutput), builtLater<PhotoDeleting>(m_roles.folderChanges),
                builtLater<LoupeMenu>(m_roles.photoMenus), builtLater<SheetFollowing>(m_roles.cullKeys),
                builtLater<SelectsHost>(m_roles.selectsHost), [this] { return commandNeighbours(); }});
    m_roles.reference = std::make_unique<ReferencePhoto>(ReferencePhoto::Neighbours{*this, *this, *m_roles.previewWiring,
        builtLater<LoupeZoomControl>(m_roles.loupeTools), builtLater<LoupeShared>(m_roles.loupeTools)});
    m_roles.cropTool = std::make_unique<CropTool>(CropTool::Neighbours{*this, *m_roles.sheetTargets, *m_roles.windowMessages,
        builtLater<ZoomedPicture>(m_roles.loupeTools), builtLater<ClippingControl>(m_roles.loupeClipping)});
    // Closes the ring: previewWiring, reference and cropTool now exist and can be passed directly,
    // and their builtLater links to loupeTools have an object to find.
    m_roles.loupeTools
        = std::make_unique<LoupeTools>(LoupeTools::Neighbours{*this, *this, *m_roles.sheetDataSource, *m_roles.sheetDataSource,
            *m_roles.previewWiring, *m_roles.previewWiring, *m_roles.previewWiring, *m_roles.reference, *m_roles.cropTool});
    m_roles.loupeClipping = std::make_unique<LoupeClipping>(LoupeClipping::Neighbours{*this, *this, *m_roles.loupeTools});
    m_roles.sheetMagnifier = std::make_unique<SheetMagnifier>(SheetMagnifier::Neighbours{
        *this, *m_roles.sheetDataSource, *this, *m_roles.loupeTools, *m_roles.reference, *m_roles.previewWiring});
    // undo() hands over the process-wide stack, so rotations land in the same history as changes
    // made in other windows.
    m_roles.photoRotation = std::make_unique<PhotoRotation>(
        PhotoRotation::Neighbours{*this, *this, *m_roles.sheetTargets, *m_roles.previewWiring, *m_roles.previewWiring, undo()});
    m_roles.folderChanges = std::make_unique<FolderChanges>(FolderChanges::Neighbours{*this, *this, *this, *this,
        *m_roles.previewWiring, *this, *m_roles.sheetTabs, *m_roles.sheetTabs, *m_roles.sheetTabs, *m_roles.sheetTargets,
        *m_roles.sheetTargets, *m_roles.windowMessages, *m_roles.windowMessages});
    m_roles.timeStripControl = std::make_unique<TimeStripControl>(*this, *this, *m_roles.sheetToolbarCommands);
    // Takes no neighbours, but has to stand before metadataPanels, settingsPanels, sheetOutput,
    // findCommands and projectsAndPeople, which take it dereferenced.
    m_roles.panelWindows = std::make_unique<PanelWindows>();
    m_roles.metadataPanels = std::make_unique<MetadataPanels>(
        MetadataPanels::Neighbours{*this, *this, *this, *m_roles.sheetTargets, *m_roles.sheetTargets, *m_roles.panelWindows,
            *m_roles.windowMessages, *m_roles.folderChanges, *m_roles.sheetToolbarCommands});
    m_roles.settingsPanels = std::make_unique<SettingsPanels>(SettingsPanels::Neighbours{
        *this, *m_roles.panelWindows, *m_roles.windowMessages, *m_roles.metadataPanels, *this, *this, *m_roles.previewWiring});
    // Reads a member of sheetStatus while the list is being built, so sheetStatus must have been
    // made by now.
    m_roles.sheetOutput = std::make_unique<SheetOutput>(SheetOutput::Neighbours{*this, *this, *this, *m_roles.sheetTargets,
        *m_roles.windowMessages, *m_roles.panelWindows, m_roles.sheetStatus->onCredentialsPhoto});
    m_roles.findCommands = std::make_unique<FindCommands>(FindCommands::Neighbours{
        *this, *this, *this, *m_roles.panelWindows, *m_roles.sheetTargets, *m_roles.sheetToolbarCommands, *m_roles.sheetTabs});
    m_roles.projectsAndPeople = std::make_unique<ProjectsAndPeople>(ProjectsAndPeople::Neighbours{*this, *this, *this, *this,
        *this, *m_roles.sheetTabs, *m_roles.sheetTabs, *m_roles.sheetTabs, *m_roles.sheetTabs, *m_roles.sheetToolbarCommands,
        *m_roles.findCommands, *m_roles.panelWindows, *m_roles.windowMessages});
    m_roles.sheetMenuCommands = std::make_unique<SheetMenuCommands>(SheetMenuCommands::Neighbours{*this, *this,
        *m_roles.sheetTargets, *m_roles.sheetToolbarCommands, *m_roles.sheetToolbarCommands, *m_roles.sheetTabs,
        *m_roles.previewWiring, *m_roles.sheetStatus, *m_roles.windowMessages});
    m_roles.photoMenus = std::make_unique<PhotoMenus>(
        PhotoMenus::Neighbours{*this, *this, *m_roles.sheetDataSource, *this, *m_roles.sheetTargets, *m_roles.sheetOutput});
    m_roles.photoDrag = std::make_unique<PhotoDrag>(
        PhotoDrag::Neighbours{*this, *m_roles.folderChanges, *m_roles.sheetToolbarCommands, *m_roles.sheetTargets});
    m_roles.selectsHost = std::make_unique<WindowSelectsHost>(WindowSelectsHost::Neighbours{*this, *this, *this,
        *m_roles.sheetTargets, *m_roles.sheetTargets, *m_roles.sheetDataSource, *m_roles.sheetToolbarCommands,
        *m_roles.previewWiring, *m_roles.cullPace, *m_roles.sheetStatus, *m_roles.windowMessages, *m_roles.backgroundStatus});
    // Takes a dozen finished roles, so it comes last. Until it is made, previewKey(), keyTargets()
    // and the grid's selection calls have nothing to go to, since they dereference it without a
    // check.
    m_roles.cullKeys = std::make_unique<CullKeys>(CullKeys::Neighbours{*this, *m_roles.sheetDataSource, *m_roles.previewWiring,
        *m_roles.loupeTools, *m_roles.cropTool, *m_roles.reference, *m_roles.loupeClipping, *m_roles.metadataPanels,
        *m_roles.sheetOutput, *m_roles.windowMessages, *m_roles.sheetTabs, *m_roles.cullPace, *m_roles.sheetStatus});
    // The hooks from here on look the role up through m_roles when they are called, so they hold
    // no pointer of their own to it.
    m_roles.sheetOutput->editorApps = [this] { return m_roles.sheetOutput->editorChoices(); };
    m_roles.sheetOutput->preferredEditor = [] { return SheetOutput::chosenEditor(); };
    m_roles.sheetToolbarCommands->showCustomSorts = [this] { m_roles.metadataPanels->openCustomSorts(); };
    // Emitting is enough here, because showPreferences is connected to the signal at the end of
    // the constructor. A call before that connection would reach nobody.
    m_roles.thumbnailOffer->showSettings = [this] { emit preferencesRequested(); };
    m_roles.thumbnailOffer->setUpThumbOffer();
    // Must follow the roles: the controller's overrides, such as didSelectItems, use them
    // unchecked as soon as a view calls in.
    buildWindow();
    // Installed after the window is built, so status changes during the build do not come through
    // this hook. The raw pointer is good for as long as the hook, as sheetStatus itself holds the
    // hook.
    m_roles.sheetStatus->onStatusChanged = [status = m_roles.sheetStatus.get()] { status->refreshStatus(); };
    m_roles.sheetToolbarCommands->setUpToolbar();
    m_roles.settingsPanels->observePairJPEGSetting();
    // With settingsPanels as the receiver, Qt drops the connection when either side is destroyed.
    connect(this, &MainController::preferencesRequested, m_roles.settingsPanels.get(), &SettingsPanels::showPreferences);
}

MainController::~MainController()
{
    // The window's views call back into the controller: they go first.
    m_window.reset();
    // The panels go while the roles are still there to be called; m_roles is destroyed after this
    // body has run.
    qDeleteAll(panelWindows().panels);
    // Taken down ahead of the other roles, while the panelWindows, windowMessages and
    // folderChanges it was given still exist. From here on metadataPanels() must not be called.
    m_roles.metadataPanels.reset();
    // If a container in the window took the bar, resetting m_window has deleted it and the
    // QPointer reads null. A bar with some other parent is left to that parent, so what is deleted
    // here is a bar nobody took.
    if (m_thumbOffer && !m_thumbOffer->parent())
        delete m_thumbOffer;
}

QUndoStack &MainController::undo()
{
    // Made on the first call and kept until the process ends. It is not deleted, so no static
    // destructor touches a QObject after the application object has gone.
    static QUndoStack *const stack = [] {
        auto *made = new QUndoStack;
        // Qt accepts a limit only while the stack is empty, so it is set before the stack is
        // handed out. With 200 commands held, pushing one more drops the oldest.
        made->setUndoLimit(200);
        return made;
    }();
    return *stack;
}

void MainController::setLibrary(std::shared_ptr<Library> library)
{
    // Null is allowed and leaves no sheet shown; wire() is skipped then, as there is nothing to
    // give callbacks to.
    m_library = library ? wire(std::move(library)) : nullptr;
    // The current photo belonged to the previous library, so it is cleared even when the new one
    // holds the same files.
    m_place.setCurrentPhoto(std::nullopt);
}

// What a selection change in the grid means is the culling keys'.
void MainController::didSelectItems(const QSet<int> &items) { m_roles.cullKeys->didSelectItems(items); }
void MainController::didDeselectItems(const QSet<int> &items) { m_roles.cullKeys->didDeselectItems(items); }

bool MainController::canDragItems(const QList<int> &items) { return m_roles.photoDrag->canDrag(items); }
QMimeData *MainController::dragData(const QList<int> &items) { return m_roles.photoDrag->dragData(items); }
// A drop on the grid can only mean a new order: this test and acceptDrop both go to photoDrag's
// rearranging.
bool MainController::canDrop(const QMimeData *data) { return m_roles.photoDrag->canRearrange(data); }
bool MainController::acceptDrop(const QMimeData *data, int position) { return m_roles.photoDrag->rearrange(data, position); }

void MainController::recheckNetworkListing(const std::shared_ptr<SheetTab> &tab)
{
    m_roles.folderChanges->recheckNetworkListing(tab);
}

CommandNeighbours MainController::commandNeighbours()
{
    // Filled by position, so the order must match CommandNeighbours. The result refers to roles
    // owned here and must not outlive the controller.
    return {*this,
            *m_roles.sheetTargets,
            *m_roles.windowMessages,
            *m_roles.sheetTabs,
            *m_roles.folderChanges,
            *m_roles.panelWindows,
            *m_roles.sheetOutput};
}

QWidget *MainController::keyWindow()
{
    // The cast gives both branches a common type, as PreviewWindow and QMainWindow pointers do not
    // convert to each other. preview() would make the window on first use, so it is asked for only
    // when the preview is the key window.
    return previewKey() ? static_cast<QWidget *>(preview()) : window();
}

bool MainController::previewKey() const
{
    return m_roles.cullKeys->previewKey();
}

QList<int> MainController::keyTargets() const
{
    return m_roles.cullKeys->targets();
}

void MainController::showTask(const TaskRow &row)
{
    // Without a navigator the row is dropped, not kept for later; endTask likewise does nothing
    // then.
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
    // Passing null detaches the controller from its loader, and there are no callbacks to set.
    if (!pipeline)
        return;
    // The callbacks live in the pipeline, which may outlast the controller. A captured QPointer
    // turns null when the controller is destroyed, where a captured this would dangle.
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
    // Comes after the callbacks are set, so pictures that the new size brings in are reported.
    // With no grid yet there is no picture box to fit to.
    if (m_grid)
        m_roles.sheetDataSource->fitThumbsTo(m_grid->pictureBox());
}
