#include "Korvelo/FindCommands/FindCommands.h"

#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "Korvelo/MetadataWindows/Find/SpotlightSearch.h"

FindCommands::FindCommands(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

FindCommands::~FindCommands() = default;

// The controller's commands that callers still reach through it.
