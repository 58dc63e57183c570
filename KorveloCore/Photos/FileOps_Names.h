#pragma once

// Name rules shared by the file operations of FileOps (copies and batch renames).
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace FileOps::Names {

// The photo's stem: its url's file name without the extension.
QString oldStem(const QString &url);

// What follows the stem in a companion's name: for clip.MP4.xmp of the photo clip.MP4
// "MP4.xmp", otherwise the file's extension.
QString suffix(const QString &file, const QString &oldStem);
QStringList suffixes(const QStringList &files, const QString &oldStem);

// "/" and ":" made "-", white space trimmed from both ends.
QString cleaned(const QString &stem);

// A 360-degree recording keeps its names: its files are tied together by them.
bool keepsItsNames(const QString &url);

// Whether anything (a dangling link included) has this name in the folder.
bool existsIn(const QString &folder, const QString &name);

// The files of a folder (one listing) that a photo takes by its stem: photo-kind files,
// and the sidecars and voice memos a photo of that stem would adopt, even when theirs is
// gone. Lower-cased stem → their lower-cased paths, so that files about to leave their
// names can be told apart.
using PhotoStems = QHash<QString, QStringList>;
PhotoStems photoStemsIn(const QString &folder);

// Whether a name given earlier (kept lower-cased in `names`) is a photo-kind file with
// this lower-cased stem.
bool namesPhotoStem(const QSet<QString> &names, const QString &lowerStem);

} // namespace FileOps::Names
