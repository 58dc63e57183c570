#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Badges.h"
#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "Korvelo/MainWindow/FindCommands.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/SheetChrome/StackWaitSheet.h"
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
    zoomAmount = storedZoomAmount();
    badgeLine = Badges::line;
    m_sheetOutput = std::make_unique<SheetOutput>(*this);
    m_findCommands = std::make_unique<FindCommands>(*this);
    editorApps = [this] { return m_sheetOutput->editorChoices(); };
    preferredEditor = [] { return SheetOutput::chosenEditor(); };
    showCustomSorts = [this] { openCustomSorts(); };
    setUpThumbOffer();
    buildWindow();
    setUpToolbar();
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
        fitThumbsTo(m_grid->pictureBox());
}
