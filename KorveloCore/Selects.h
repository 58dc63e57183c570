#pragma once

#include <QSet>
#include <QString>

// Folder names that count as a Selects folder besides "Selects" itself.
namespace Selects {

// Filled by the application at launch from the setting "renamedSelects"; read by the
// folder scanner, which never enters a Selects folder. Safe to call from any thread.
QSet<QString> otherNames();
void setOtherNames(const QSet<QString> &names);

// "Selects" or one of the other names.
bool isSelectsFolderName(const QString &name);

} // namespace Selects
