#pragma once

#include "Korvelo/BackupActivity/ProjectBackup.h"

#include <QStringList>

// After a photo's files were copied or moved inside a project (under their old name or a
// new one), the project's backup gets the same files at the same relative places: a move
// with the backup drive mounted moves the backup's copies along; otherwise copies are
// queued. A file already at its backup place is never replaced, and nothing on the
// backup is deleted. Runs on the copy or drop run's background queue.
namespace BackupFollowUp {

// The files of one photo in its folder: those whose names begin with the stem of `path`
// and "."; hidden files (and ".kv-" temporaries) never. Case-sensitive; listing order.
QStringList filesNamedLike(const QString &path);

// What pairs a new file with the old file of the same kind when the stem changed: the
// part of the name after its first ".", lower-cased ("IMG_1.CR3.xmp" gives "cr3.xmp");
// empty without one.
QString kindKey(const QString &name);

// `old`: the photo's files before the operation; `added`: filesNamedLike of its new
// file; `moved`: a move, not a copy. Files outside the project of the first new file are
// left alone.
void follow(const QStringList &old, const QStringList &added, bool moved,
            const ProjectBackup::FailureHandler &onFailure);

} // namespace BackupFollowUp
