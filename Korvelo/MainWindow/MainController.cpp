#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Badges.h"
#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/ThumbnailOffer.h"
#include "Korvelo/SheetChrome/StackWaitSheet.h"
#include "Korvelo/MetadataWindows/CredentialsModel.h"
#include "Korvelo/MetadataWindows/SpotlightSearch.h"
#include "Korvelo/MetadataWindows/TemplateWindows.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/DesktopSearch.h"
#include "Platform/OperationQueue.h"

#include <QMainWindow>
#include <QTimer>
#include <QUndoStack>

MainController::MainController(QObject *parent)
    : QObject(parent)
    , m_thumbOffer(new ThumbOfferBar)
{
    m_sheetDataSource = std::make_unique<SheetDataSource>(*this);
    m_thumbnailOffer = std::make_unique<ThumbnailOffer>(*this);
    m_sheetToolbarCommands = std::make_unique<SheetToolbarCommands>(*this);
    zoomAmount = storedZoomAmount();
    badgeLine = Badges::line;
    editorApps = [this] { return editorChoices(); };
    preferredEditor = [] { return chosenEditor(); };
    showCustomSorts = [this] { openCustomSorts(); };
    m_thumbnailOffer->setUpThumbOffer();
    buildWindow();
    m_sheetToolbarCommands->setUpToolbar();
    observePairJPEGSetting();
    connect(this, &MainController::preferencesRequested, this, &MainController::showPreferences);
}

MainController::~MainController()
{
    // The window's views call back into the controller: they go first.
    m_window.reset();
    qDeleteAll(panels);
    delete m_infoWindow;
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
    m_currentPhoto.reset();
}

void MainController::setPipeline(ImagePipeline *pipeline)
{
    m_pipeline = pipeline;
    if (!pipeline)
        return;
    QPointer<MainController> self(this);
    pipeline->setOnThumbReady([self](const QString &file) {
        if (self)
            self->thumbArrived(file);
    });
    pipeline->setOnLoupeReady([self](const QString &file) {
        if (self)
            self->loupeImageArrived(file);
    });
    if (m_grid)
        m_sheetDataSource->fitThumbsTo(m_grid->pictureBox());
}
