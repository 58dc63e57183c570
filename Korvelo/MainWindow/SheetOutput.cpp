#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MetadataWindows/CredentialsModel.h"

SheetOutput::SheetOutput(MainController &main)
    : m_main(main)
{
}

SheetOutput::~SheetOutput() = default;

// The controller's commands that callers still reach through it.
