#pragma once

#include "Korvelo/Common/Windows/Alert.h"

#include <QString>
#include <QStringList>

#include <optional>

class Volumes;

// The rules and texts behind the navigator's folder operations (new folder, new name,
// moving to the Trash), apart from their dialogs so each can be checked on real folders.
//
// Any thread, except where noted.
namespace FolderOperations {

// Whether the program may rename or trash `folder`: only an ordinary folder (not a link)
// below a folder of the home folder (Desktop, Documents, ... themselves stay, as does
// anything in ~/Library), or below the mount point of a removable drive. Volume roots, the
// home folder and everything else on the system disk are left alone.
bool canChange(const QString &folder, const Volumes &volumes);

// A typed folder name as it will be used: "/" and ":" become "-", blanks and line ends at
// both ends go.
QString cleanedName(const QString &typed);
// Whether a cleaned name may be given to a folder: not empty, not hidden (a leading ".").
bool isUsableName(const QString &name);

// What stands in the way of naming a folder `name` in `parent`, as the alert's message:
// "<parent> already has a folder called <name>." when anything (a folder, a file, a
// dangling link) has that name; nullopt when nothing does.
std::optional<QString> takenMessage(const QString &parent, const QString &name);

// Makes the folder `name` in `parent` (never replacing anything). The new folder's path,
// or the failure as a sentence.
struct Outcome
{
    QString path;  // set on success
    QString error; // set on failure: the user's sentence
    bool ok() const { return error.isEmpty(); }
};
Outcome makeFolder(const QString &parent, const QString &name);
// Gives `folder` the name `name` in the same parent, never over anything already there
// (a change of letter case alone onto another folder of that spelling fails).
Outcome rename(const QString &folder, const QString &name);

// Files and folders inside `folders` at every depth, hidden ones (and what they hold) left
// out, symbolic links not followed; the count stops once it reaches `limit`.
qint64 countItems(const QStringList &folders, qint64 limit = 100000);
// The question before moving `folders`, holding `items` in all, to the Trash; its first
// button moves them. Counts are written with the user's digit grouping.
Alert trashQuestion(const QStringList &folders, qint64 items);

} // namespace FolderOperations
