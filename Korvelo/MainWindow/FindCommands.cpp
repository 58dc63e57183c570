#include "Korvelo/MainWindow/FindCommands.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MetadataWindows/FindModel.h"
#include "Korvelo/MetadataWindows/SpotlightSearch.h"

FindCommands::FindCommands(MainController &main)
    : m_main(main)
{
}

FindCommands::~FindCommands() = default;

// The controller's commands that callers still reach through it.
void MainController::runFind(FindModel &model, bool replace) { m_findCommands->runFind(model, replace); }
void MainController::showFind(bool replace, const std::optional<QSet<QString>> &only)
{
    m_findCommands->showFind(replace, only);
}
void MainController::searchMyMac(const QString &text) { m_findCommands->searchMyMac(text); }
