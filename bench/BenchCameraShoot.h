#pragma once

#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace benchmark {
class State;
}

// A folder of camera JPEGs of real size for the benchmarks that launch the program on a
// shoot: every photo is laid out as BenchPhotos::cameraJpeg (24 megapixels, the camera's
// Exif, a 1616-pixel preview at its end), its own file with a capture time a second after
// the one before, and each of the first `whole` is a natural photograph of its own with a
// sensor's noise of its own (BenchPhotos::shootPhoto), its thumbnails made from it.
// Whole copies of thousands would fill the disk, so past the first `whole` photos (more
// than a first screen shows) the files keep the first `headBytes` of one photo (the
// segments a scan of the folder reads, and what the kernel reads ahead of them) and the
// rest of their length is a hole;
// leftOutReached() tells when the program read into one, which would cost nothing here
// and a disk read on a camera's file. Made once under KV_BENCH_DIR (default /var/tmp)
// and kept between runs.
namespace BenchCameraShoot {

struct Shoot
{
    QString folder;
    QStringList files; // in name order, which is capture order
    int whole = 0;
    qint64 leftOutFrom = 0, leftOutTo = 0; // the hole in the files past `whole`
};

// Photo number → the picture shown in its middle (BenchPhotos::cameraJpeg's inset), such as
// a clock's code; those photos must be among the whole ones.
using Insets = QMap<int, QImage>;

// The shoot, made first when missing or made otherwise; nothing, with the reason in
// `why`, when the photograph or the disk space is missing.
std::optional<Shoot> made(int photos, int whole, qint64 headBytes, QString &why, const Insets &insets = {});

// The 500 whole camera JPEGs the output benchmarks share (the slide show, printing, the
// social crop sheet), so the disk holds one such set; nothing, with `state` skipped for
// the reason, when it can't be made.
std::optional<Shoot> fiveHundredWhole(benchmark::State &state);

// Drops every file's pages from the cache.
void dropCache(const Shoot &shoot);

// Copies of `files` in `folder`, each its own file under its own name, for the benchmarks
// that change the photos they work on or need more than the shoot holds; nothing when a
// copy failed.
QStringList copies(const QStringList &files, const QString &folder);

// The files whose left-out bytes have pages in the cache: reading them or reading ahead
// over them would cost nothing here and real reads on a camera's file.
QStringList leftOutReached(const Shoot &shoot);

} // namespace BenchCameraShoot
