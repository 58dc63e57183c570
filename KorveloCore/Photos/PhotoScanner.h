#pragma once

#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Turns the entries of a folder into the photos a contact sheet shows: pairs each RAW
// with its JPEG, finds sidecars, folds a 360-degree recording's files into one photo and
// hangs low-resolution copies on their video. Reads listings and file times only (and an
// .lrv preview's records, see Insta360::isFlatLRV), never metadata.
//
// Stateless: every function may run on any thread at the same time as any other. Nothing
// throws: a folder that can't be read scans to nothing, an entry that can't be examined
// (a dangling link, a file that vanished, a name that isn't valid text) is passed over.
namespace PhotoScanner {

// The photos of that folder alone, in the file manager's order (runs of digits compare
// by their value, letter case aside).
QList<Photo> scan(const QString &folder);
// With `recursive` the whole tree below too, leaving out hidden folders and Selects folders.
QList<Photo> scan(const QString &folder, bool recursive);
// As above, asking `cancelled` before each enumerated item and each folder's scan (none
// when it answers true) and telling `progress` every 25 folders found. Both are called on
// the calling thread.
std::optional<QList<Photo>> scan(const QString &folder, bool recursive, const std::function<bool()> &cancelled,
                                 const std::function<void(int)> &progress = {});

// The photo that `file` makes in its folder's scan, with the sidecar and companion the
// scan gives it: what a writer needs to find the sidecar by the
// scanner's own rules (a case-different .xmp, a video's own-name sidecar). Only the
// entries that share the file's stem (case aside) are examined, so it costs a listing,
// not a scan; a 360-degree recording's files under other stems are not gathered. None
// when the file makes no photo of its own (a RAW's JPEG companion, a missing file).
std::optional<Photo> photoOf(const QString &file);

// The folder's visible entries as paths, in plain name order; a network share is listed
// until two listings agree.
QStringList listing(const QString &folder);

// Whether a subfolder within `maxDepth` levels holds a photo. Gives up (false) once more
// than `maxFolders` folders were examined; the folder itself is not scanned.
bool hasPhotos(const QString &below, int maxDepth, int maxFolders);

// The list without the JPEG-family photos whose stem (case aside) matches a RAW photo's
// stem anywhere in the list, whatever their folders.
QList<Photo> withoutCopies(const QList<Photo> &photos);

} // namespace PhotoScanner
