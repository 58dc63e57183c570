#pragma once

#include "Platform/Settings/Defaults.h"

class NewProjectView;

// Lets a New Project sheet open the Folder Organiser on the project it is making: the
// organiser gets the sheet's name, places, days and plan, and its plan comes back
// through setFolderPlan().
namespace FolderOrganiserOpener {

void offer(NewProjectView &view, Defaults &settings = Defaults::standard());

} // namespace FolderOrganiserOpener
