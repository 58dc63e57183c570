/*
 * Shares ownership of the shown Library, keeping it alive until another replaces it.
 */
#include "Korvelo/MainController.h"

#include "Korvelo/Library.h"

MainController::MainController(QObject *parent)
    : QObject(parent)
{
}

MainController::~MainController() = default;

void MainController::setLibrary(std::shared_ptr<Library> library)
{
    m_library = std::move(library);
}
