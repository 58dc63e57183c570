#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QString>

// The folders the user adds at the top of the project, the same from every screen that
// offers them: each appended to the answers with a new id.
namespace TopFolders {

// With `rename`, the new folder is picked in the tree with its name open for editing.
void add(FO::Organiser &organiser, const QString &name, const QString &what, bool backup, bool rename);
// "Client's folders" holding the names of a pasted list, even when none is left: the user
// asked for the folder.
void addClientFolders(FO::Organiser &organiser, const QString &pasted);

} // namespace TopFolders
