#pragma once

#include <QSet>
#include <QString>

// The names of Selects folders, the folders picked photos are copied into. The folder
// scanner never enters one.
namespace SelectsFolders {

// Filled by the application at launch from the setting "renamedSelects". Safe to call
// from any thread.
QSet<QString> otherNames();
void setOtherNames(const QSet<QString> &names);

// "Selects" or one of the other names.
bool isSelectsFolderName(const QString &name);

// Whether any folder of the file's path is a Selects folder.
bool isInSelects(const QString &path);

} // namespace SelectsFolders
