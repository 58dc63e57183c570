/*
 * Builds the sheet's output role by binding its neighbours' references, which must outlive it.
 */
#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/MetadataWindows/Credentials/CredentialsModel.h"

SheetOutput::SheetOutput(const Neighbours &neighbours)
    : m_sheet(neighbours.sheet)
    , m_window(neighbours.window)
    , m_keys(neighbours.keys)
    , m_targets(neighbours.targets)
    , m_messages(neighbours.messages)
    , m_panels(neighbours.panels)
    , m_credentialsPhoto(neighbours.credentialsPhoto)
{
}

// Defined here because the unique_ptr needs the complete CredentialsModel to delete it.
SheetOutput::~SheetOutput() = default;

// The controller's commands that callers still reach through it.
