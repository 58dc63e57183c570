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
