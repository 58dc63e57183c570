#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"

#include <QTimer>
#include <QUndoStack>

MainController::MainController(QObject *parent)
    : QObject(parent)
    , m_thumbOffer(new ThumbOfferBar)
{
    setUpThumbOffer();
}

MainController::~MainController()
{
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
    m_library = std::move(library);
    m_currentPhoto.reset();
    if (!m_library)
        return;
    QPointer<MainController> self(this);
    m_library->setUndoStack(&undo(), [self] { return self ? self->m_library : nullptr; });
    m_library->onPhotoChanged = [self](int index) {
        if (self)
            self->photoChanged(index);
    };
}

void MainController::setPipeline(ImagePipeline *pipeline)
{
    m_pipeline = pipeline;
    if (!pipeline)
        return;
    QPointer<MainController> self(this);
    pipeline->setOnThumbReady([self](const QString &file) {
        if (self)
            self->thumbReady(file);
    });
    if (m_grid)
        fitThumbsTo(m_grid->pictureBox());
}
