#include "bench/BenchCameraShoot.h"

#include "bench/BenchDisk.h"
#include "bench/BenchPhotos.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace BenchCameraShoot {

namespace {

// The photograph's capture time, as its Exif spells it: each photo of the shoot gets its own.
const QByteArray capturedAt = "2020:02:19 16:35:05";

QString describe(int photos, int whole, qint64 headBytes, const Insets &insets)
{
    QString shown;
    for (auto inset = insets.cbegin(); inset != insets.cend(); ++inset)
        shown += QStringLiteral(", %1 shows %2").arg(inset.key()).arg(qChecksum(QByteArrayView(inset->constBits(), inset->sizeInBytes())));
    return QStringLiteral("camera shoot 3: %1 photos, %2 whole, head %3%4\n").arg(photos).arg(whole).arg(headBytes).arg(shown);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the template's header spells its capture time.
QList<qsizetype> capturePlaces(const QByteArray &bytes, qint64 headerEnd)
{
    QList<qsizetype> places;
    for (qsizetype at = bytes.indexOf(capturedAt); at >= 0 && at < headerEnd; at = bytes.indexOf(capturedAt, at + 1))
        places.append(at);
    return places;
}

// The photo's own bytes: the capture time moved on by `photo` seconds.
void dateFor(QByteArray &bytes, const QList<qsizetype> &places, int photo)
{
    const QDateTime first = QDateTime::fromString(QString::fromLatin1(capturedAt), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    const QByteArray date = first.addSecs(photo).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
    for (qsizetype at : places)
        bytes.replace(at, date.size(), date);
}

// Writes the first `kept` bytes; the rest of the file's length is a hole.
bool writeHead(const QString &path, const QByteArray &bytes, qint64 kept)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(kept)) == kept && ::ftruncate(fd, bytes.size()) == 0;
    return ::close(fd) == 0 && written;
}

// A camera JPEG's bytes and where its header spells the capture time.
struct CameraTemplate
{
    QByteArray bytes;
    QList<qsizetype> places;
};

// `made`'s bytes, when it was made.
std::optional<CameraTemplate> templateOf(const QString &made, qint64 headBytes)
{
    const QByteArray bytes = made.isEmpty() ? QByteArray() : readAll(made);
    if (bytes.size() <= headBytes)
        return std::nullopt;
    return CameraTemplate{bytes, capturePlaces(bytes, headBytes)};
}

// Photo `photo` of the shoot, `made`'s bytes dated for it (in place) and written, its first
// `kept` bytes only when `kept` is not negative; false when it could not be.
bool writePhoto(const QString &folder, int photo, CameraTemplate &made, qint64 kept)
{
    dateFor(made.bytes, made.places, photo);
    const QString path = folder + QStringLiteral("/DSC%1.JPG").arg(photo, 5, 10, QLatin1Char('0'));
    return writeHead(path, made.bytes, kept < 0 ? made.bytes.size() : kept);
}

// A whole photo of a picture of its own (BenchPhotos::shootPhoto), made in a scratch folder
// of its own so that several are made at once.
bool writeOwnPhoto(const QString &folder, int photo, qint64 headBytes)
{
    const QTemporaryDir scratch(BenchDisk::folderTemplate());
    const QString made = BenchPhotos::cameraJpegOf(scratch.path(), QStringLiteral("DSC01234.JPG"),
                                                   BenchPhotos::shootPhoto(photo, QSize(6000, 4000)));
    std::optional<CameraTemplate> own = templateOf(made, headBytes);
    return own && writePhoto(folder, photo, *own, -1);
}

// The whole photos each of a picture of its own, four made at once (a photo takes seconds),
// those in `shown` of theirs, the rest the heads of `plain`; false when one could not be
// written.
bool writePhotos(const QString &folder, CameraTemplate &plain, QMap<int, CameraTemplate> &shown, int photos, int whole,
                 qint64 headBytes)
{
    QList<int> own;
    for (int photo = 0; photo < whole; ++photo) {
        if (!shown.contains(photo))
            own.append(photo);
    }
    QThreadPool makers;
    makers.setMaxThreadCount(4);
    const QList<bool> made =
        QtConcurrent::blockingMapped(&makers, own, [&](int photo) { return writeOwnPhoto(folder, photo, headBytes); });
    if (made.contains(false))
        return false;
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (!writePhoto(folder, it.key(), *it, -1))
            return false;
    }
    for (int photo = whole; photo < photos; ++photo) {
        if (!writePhoto(folder, photo, plain, headBytes))
            return false;
    }
    return true;
}

std::optional<Shoot> listed(const QString &folder, int whole, qint64 headBytes, qint64 size)
{
    Shoot shoot{folder, {}, whole, headBytes, size};
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.JPG")}, QDir::Files, QDir::Name))
        shoot.files.append(QDir(folder).filePath(name));
    return shoot;
}

} // namespace

std::optional<Shoot> made(int photos, int whole, qint64 headBytes, QString &why, const Insets &insets)
{
    const QString folder = BenchDisk::root() + QStringLiteral("/korvelo-camera-shoot-%1").arg(photos);
    QFile stamp(folder + QStringLiteral("/.made"));
    if (stamp.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = stamp.readAll().split('\n');
        if (lines.size() >= 2 && QString::fromLatin1(lines[0] + '\n') == describe(photos, whole, headBytes, insets))
            return listed(folder, whole, headBytes, lines[1].toLongLong());
        stamp.close();
    }
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QTemporaryDir scratch(BenchDisk::folderTemplate());
    std::optional<CameraTemplate> plain = templateOf(BenchPhotos::cameraJpeg(scratch.path()), headBytes);
    QMap<int, CameraTemplate> shown;
    for (auto inset = insets.cbegin(); plain && inset != insets.cend(); ++inset) {
        if (inset.key() >= whole) {
            why = QStringLiteral("a photo showing an inset must be whole");
            return std::nullopt;
        }
        if (std::optional<CameraTemplate> made = templateOf(BenchPhotos::cameraJpeg(scratch.path(), *inset), headBytes))
            shown.insert(inset.key(), *made);
    }
    if (!plain || shown.size() != insets.size()) {
        why = QStringLiteral("could not make the camera JPEG: it needs mate-backgrounds and exiv2");
        return std::nullopt;
    }
    const qint64 needed = whole * plain->bytes.size() + (photos - whole) * headBytes;
    struct statvfs disk = {};
    // Room left for everything else on the disk.
    constexpr qint64 spare = 5'000'000'000;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0 || qint64(disk.f_bavail * disk.f_frsize) < needed + spare) {
        why = QStringLiteral("the shoot needs %1 GB, and 5 GB to spare, under %2").arg(double(needed) / 1e9, 0, 'f', 1).arg(BenchDisk::root());
        QDir(folder).removeRecursively();
        return std::nullopt;
    }
    if (!writePhotos(folder, *plain, shown, photos, whole, headBytes)) {
        why = QStringLiteral("could not write the photos into ") + folder;
        return std::nullopt;
    }
    if (!stamp.open(QIODevice::WriteOnly)
        || stamp.write(describe(photos, whole, headBytes, insets).toLatin1() + QByteArray::number(plain->bytes.size()) + '\n') < 0) {
        why = QStringLiteral("could not note the shoot made");
        return std::nullopt;
    }
    return listed(folder, whole, headBytes, plain->bytes.size());
}

std::optional<Shoot> fiveHundredWhole(benchmark::State &state)
{
    QString why;
    std::optional<Shoot> shoot = made(500, 500, 1536 * 1024, why);
    if (!shoot)
        state.SkipWithError(why.toStdString().c_str());
    return shoot;
}

void dropCache(const Shoot &shoot)
{
    for (const QString &file : shoot.files)
        BenchDisk::dropCache(file);
}

QStringList copies(const QStringList &files, const QString &folder)
{
    QDir().mkpath(folder);
    QStringList made;
    for (const QString &file : files) {
        made.append(QDir(folder).filePath(QFileInfo(file).fileName()));
        if (!QFile::copy(file, made.last()))
            return {};
    }
    return made;
}

QStringList leftOutReached(const Shoot &shoot)
{
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    const qint64 from = (shoot.leftOutFrom + page - 1) / page * page;
    const qint64 to = shoot.leftOutTo / page * page;
    QStringList reached;
    std::vector<unsigned char> resident(size_t((to - from) / page));
    for (const QString &file : shoot.files.mid(shoot.whole)) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        void *mapped = fd < 0 ? MAP_FAILED : ::mmap(nullptr, size_t(to), PROT_READ, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            if (::mincore(static_cast<char *>(mapped) + from, size_t(to - from), resident.data()) == 0
                && std::any_of(resident.cbegin(), resident.cend(), [](unsigned char page) { return page & 1; }))
                reached.append(file);
            ::munmap(mapped, size_t(to));
        }
        if (fd >= 0)
            ::close(fd);
    }
    return reached;
}

} // namespace BenchCameraShoot
