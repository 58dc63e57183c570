#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"

#include <QTimer>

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

void MainController::setLibrary(std::shared_ptr<Library> library)
{
    m_library = std::move(library);
}
