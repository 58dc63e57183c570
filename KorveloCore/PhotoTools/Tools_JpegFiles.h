#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

// The photo tools' repairs of JPEG files: the bytes after the picture cut off, and an sRGB
// profile added to a file that names no colour space. Both rewrite the photo in place
// through a checked temporary, keep its mode, owner and tags, and keep the file's first
// version under `backupRoot` (when one is given) before its first rewrite; a failed copy
// stops the write. Any thread; each holds XMP::fileLock() across read and write.
namespace Tools {

// The offset just past the end-of-image marker that ends the picture, or none when the
// bytes are no JPEG or its structure can't be followed to that end. Segments are skipped
// by their lengths, so an EXIF thumbnail's own end marker is never taken for the file's.
std::optional<qint64> jpegEnd(QByteArrayView bytes);

// A rewrite of `original`'s primary image, `primary` (which kept its segments, the MPF one
// among them), followed by what `original` stores after its primary (further pictures a
// Multi-Picture index lists, a gain map, a motion photo's video, an AFCP trailer), with
// every offset that counts across the primary pointed anew: the MP index's and the AFCP
// trailer's. With `rewrite`, each further picture the index lists after the primary is
// replaced by what `rewrite` makes of it (none keeps it as it was), and the index records
// the new sizes. None when `original`'s end can't be found or an index can't be followed.
using PictureRewrite = std::function<std::optional<QByteArray>(QByteArrayView picture)>;
std::optional<QByteArray> withTrailer(QByteArrayView original, const QByteArray &primary,
                                      const PictureRewrite &rewrite = {});

// Cuts off whatever follows the picture (often a second one a camera appended); the
// number of bytes cut, 0 when there are none or the file is no JPEG this can follow.
// Throws XMP::WriteError and leaves the file as it was.
qint64 trimJPEG(const QString &path, const std::optional<QString> &backupRoot);

// Adds the sRGB profile after the file's APP0 and APP1 segments. False, the file left
// alone, when it is no JPEG or already carries a profile. Throws XMP::WriteError and
// leaves the file as it was.
bool embedSRGB(const QString &path, const std::optional<QString> &backupRoot);

// What a batch did to one of its files: whether the file changed, or what stopped it.
struct JpegRepair
{
    bool changed = false;
    std::exception_ptr failure;
};

// The same over many files at once, as a Tools batch gives them: each file as the call
// for one, a few side by side, each file's repair in `paths`' order. A file that fails
// stops no other; a file named again is repaired once and its later places tell no
// change, as a second call would. Blocks until all have run.
QList<JpegRepair> trimJPEGs(const QStringList &paths, const std::optional<QString> &backupRoot);
QList<JpegRepair> embedSRGBs(const QStringList &paths, const std::optional<QString> &backupRoot);

} // namespace Tools
