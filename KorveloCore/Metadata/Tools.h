#pragma once

#include "KorveloCore/Photos/Photo.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The photo tools' writes into XMP sidecars, which every tool edit of a sidecar goes
// through, and the capture date they carry.
//
// Any thread; patchSidecar holds XMP::fileLock() for its whole read-modify-write.
namespace Tools {

// A capture date as XMP dates carry it: local wall-clock time, no zone designator,
// hundredths cut rather than rounded ("2024-05-01T12:34:56.78").
QString xmpDate(const QDateTime &date);

// The sidecar text with exif:DateTimeOriginal and then photoshop:DateCreated set to the
// date, each where it stands or added to the first fitting description. A text without
// any rdf:Description comes back unchanged.
QString patchCaptureDate(const QString &text, const QDateTime &date);

// Passes the photo's sidecar (or, when it has none, the program's new sidecar for the
// photo) through `edit` and writes the result atomically when it differs and parses. The
// old text is kept once under `backupRoot` when one is given. Throws XMP::WriteError and
// leaves the sidecar as it was: notXMP for a sidecar that is not UTF-8 XML,
// wouldBreakFile for an edit that would not parse, and the read, write and safety-copy
// failures.
void patchSidecar(const Photo &photo, const std::optional<QString> &backupRoot,
                  const std::function<QString(const QString &)> &edit);

} // namespace Tools
