#pragma once

#include <QList>
#include <QString>

// The orders a folder list can show its subfolders in. Stored by its text form.
enum class FolderSort { nameUp, nameDown, newest, oldest };

namespace FolderSorts {

// Every sort, in the order the sort menu lists them.
QList<FolderSort> all();
QString toString(FolderSort sort);
// nameUp for a text that names no sort, since a stored value may be stale or foreign.
FolderSort fromString(const QString &text);
QString menuTitle(FolderSort sort);
QString buttonTitle(FolderSort sort);

} // namespace FolderSorts
