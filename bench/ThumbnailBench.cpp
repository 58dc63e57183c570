#include "bench/BenchDisk.h"
#include "bench/BenchPhotos.h"

#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ContactSheet/Pictures/PictureSources.h"
#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/Imaging/ImageSource.h"
#include "KorveloCore/Photos/CR3Preview.h"
#include "KorveloCore/Previews/Preview.h"
#include "tests/support/MultiPictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>
#include <benchmark/benchmark.h>
#include <libheif/heif.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// A contact sheet's 400-pixel thumbnail, as the grid asks for it (thumbnail mode, the
// file's own orientation), from real-sized camera files made from a natural photograph,
// with the file's pages dropped from the cache before every call, ours and the peer's.
// Each round times ours and the peer in turn (the order alternating), so both see the
// same machine. The iteration time is ours; the counters are the peer's time over ours,
// in CPU time of the process and in wall time, so 1 means as fast as the peer:
//   vs_floor_*   the decode floor: reading the preview's bytes from where they lie (known
//                beforehand) and decoding them to 1/4 scale with tjDecompress2 and the
//                flags our decoder uses. The goal for a JPEG's large thumbnail is 0.85,
//                for a CR3's preview 0.9.
//   vs_libheif_* libheif's own decode of a HEIC's thumbnail item, from opening the file.
//                The goal is 1 / 1.2.
namespace {

constexpr int thumbnailSize = 400;

struct Cost
{
    double cpu = 0;
    double wall = 0;
    Cost &operator+=(const Cost &other)
    {
        cpu += other.cpu;
        wall += other.wall;
        return *this;
    }
};

double processSeconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

// The process's CPU time counts the decoder threads libheif starts.
template<typename Work>
Cost costOf(Work work)
{
    const double cpu = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {processSeconds() - cpu, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// A cold call: the file's pages leave the cache first.
template<typename Work>
Cost coldCostOf(const QString &path, Work work)
{
    BenchDisk::dropCache(path);
    return costOf(work);
}

struct Place
{
    qint64 offset = 0;
    qint64 size = 0;
};

// The decode floor of a preview lying at `place` in the file.
class DecodeFloor
{
public:
    DecodeFloor(QString path, Place place) : m_path(std::move(path)), m_place(place), m_jpeg(place.size, '\0') {}

    bool decode()
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool read = ::pread(fd, m_jpeg.data(), size_t(m_place.size), m_place.offset) == m_place.size;
        ::close(fd);
        const auto *data = reinterpret_cast<const unsigned char *>(m_jpeg.constData());
        const auto size = static_cast<unsigned long>(m_jpeg.size());
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        if (!read || tjDecompressHeader3(m_handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
            return false;
        const tjscalingfactor quarter{1, 4};
        width = TJSCALED(width, quarter);
        height = TJSCALED(height, quarter);
        m_pixels.resize(qsizetype(width) * height * 4);
        // The flags ImageDecoders::jpeg decodes with.
        const int flags = TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE | TJFLAG_LIMITSCANS;
        return tjDecompress2(m_handle.get(), data, size, reinterpret_cast<unsigned char *>(m_pixels.data()), width, 0,
                             height, TJPF_BGRX, flags)
            == 0;
    }

private:
    QString m_path;
    Place m_place;
    QByteArray m_jpeg;
    QByteArray m_pixels;
    std::unique_ptr<void, int (*)(tjhandle)> m_handle{tjInitDecompress(), tjDestroy};
};

// libheif's thumbnail decode as its own programs make it.
bool libheifThumbnail(const QString &path)
{
    std::unique_ptr<heif_context, void (*)(heif_context *)> context(heif_context_alloc(), heif_context_free);
    heif_image_handle *primary = nullptr;
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok
        || heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return false;
    heif_item_id id = 0;
    heif_image_handle *thumbnail = nullptr;
    heif_image *image = nullptr;
    const bool decoded = heif_image_handle_get_list_of_thumbnail_IDs(primary, &id, 1) == 1
        && heif_image_handle_get_thumbnail(primary, id, &thumbnail).code == heif_error_Ok
        && heif_decode_image(thumbnail, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
            == heif_error_Ok;
    heif_image_release(image);
    heif_image_handle_release(thumbnail);
    heif_image_handle_release(primary);
    return decoded;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Place largeThumbnailPlace(const QString &path)
{
    const QList<MultiPicture::Image> found = MultiPicture::largeThumbnails(fileBytes(path));
    return found.isEmpty() ? Place() : Place{found.first().offset, found.first().size};
}

Place cr3PreviewPlace(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    const auto location = CR3Preview::locate(bytes);
    const qsizetype start = location ? bytes.indexOf(QByteArrayView("\xFF\xD8\xFF"), location->dataStart) : -1;
    return start < 0 ? Place() : Place{start, location->end - start};
}

// Ours against the peer, cold, in alternating order; `counter` names the ratios.
template<typename Peer>
void compare(benchmark::State &state, const QString &path, const char *counter, Peer peer)
{
    Cost ours;
    Cost theirs;
    bool peerFirst = false;
    for (auto _ : state) {
        const auto mine = [&] {
            const QImage picture = Preview::load(path, thumbnailSize, std::nullopt, true);
            if (picture.isNull())
                state.SkipWithError("no picture");
            benchmark::DoNotOptimize(picture.constBits());
        };
        const auto other = [&] {
            if (!peer())
                state.SkipWithError("the peer failed");
        };
        const Cost first = peerFirst ? coldCostOf(path, other) : coldCostOf(path, mine);
        const Cost second = peerFirst ? coldCostOf(path, mine) : coldCostOf(path, other);
        const Cost mineNow = peerFirst ? second : first;
        ours += mineNow;
        theirs += peerFirst ? first : second;
        state.SetIterationTime(mineNow.wall);
        peerFirst = !peerFirst;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters[std::string(counter) + "_cpu"] = theirs.cpu / ours.cpu;
    state.counters[std::string(counter) + "_wall"] = theirs.wall / ours.wall;
}

bool made(benchmark::State &state, const QString &path)
{
    if (path.isEmpty())
        state.SkipWithError("could not make the file: it needs mate-backgrounds, exiv2 and heif-enc");
    return !path.isEmpty();
}

} // namespace

static void BM_ThumbnailFrom24MegapixelJpeg(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString path = BenchPhotos::cameraJpeg(dir.path());
    if (!made(state, path))
        return;
    DecodeFloor floor(path, largeThumbnailPlace(path));
    compare(state, path, "vs_floor", [&] { return floor.decode(); });
}
BENCHMARK(BM_ThumbnailFrom24MegapixelJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

static void BM_ThumbnailFromCr3Preview(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString path = BenchPhotos::canonCr3(dir.path());
    if (!made(state, path))
        return;
    DecodeFloor floor(path, cr3PreviewPlace(path));
    compare(state, path, "vs_floor", [&] { return floor.decode(); });
}
BENCHMARK(BM_ThumbnailFromCr3Preview)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

static void BM_ThumbnailFromHeic(benchmark::State &state)
{
    QTemporaryDir dir(BenchDisk::folderTemplate());
    const QString path = BenchPhotos::phoneHeic(dir.path());
    if (!made(state, path))
        return;
    compare(state, path, "vs_libheif", [&] { return libheifThumbnail(path); });
}
BENCHMARK(BM_ThumbnailFromHeic)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

namespace {

constexpr int warmPhotoCount = 60;

// Camera JPEGs of one shoot, each its own file with a preview of its own: 1616 by 1080
// crops of the photograph at twice that size, so every preview shows another part of it,
// at the qualities that give cameras' previews of 200 to 400 KB, every sixth at quality 92
// as the finer cameras write them. Made once per run.
struct WarmShoot
{
    QTemporaryDir dir{BenchDisk::folderTemplate()};
    QStringList files;
    std::vector<Place> previews;

    WarmShoot()
    {
        const QByteArray photo = BenchPhotos::cameraJpegWithoutPreview(dir.path());
        const QImage twice = BenchPhotos::natural(QSize(3232, 2160));
        if (photo.isEmpty() || twice.isNull())
            return;
        for (int i = 0; i < warmPhotoCount; ++i) {
            const QPoint corner(i % 6 * (twice.width() - 1616) / 5, i / 6 % 5 * (twice.height() - 1080) / 4);
            const QImage crop = twice.copy(QRect(corner, QSize(1616, 1080))).mirrored(i >= 30, false);
            const int quality = i % 6 == 5 ? 92 : 50 + i % 5 * 5;
            const QString path = dir.filePath(QStringLiteral("DSC%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
            const QByteArray bytes = MultiPictureFile::withExtraImage(photo, ImageSource::encodeJPEG(crop, quality));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
                files.clear();
                return;
            }
            files.append(path);
            previews.push_back(largeThumbnailPlace(path));
        }
    }

    static const WarmShoot &shared()
    {
        static const WarmShoot shoot;
        return shoot;
    }
};

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The box the sheet fits its thumbnails' copies into at its first cell size (210 points,
// a frame of 8, no label lines), on a screen of one device pixel a point.
constexpr QSize gridBox(186, 150);

// The rounds of a warm benchmark, on the photos' previews in the cache: each round visits
// the photos in turn, timing `ours` of each and the decode floor of the same preview (its
// bytes read from where they lie and decoded to 1/4, as above) in alternating order, on one
// thread as on one of the pipeline's workers. Counters: the floor's time over ours, in CPU
// and wall time; the pages our path faults in per thumbnail; the previews' median size.
template<typename Ours>
void warmRounds(benchmark::State &state, const QStringList &files, const std::vector<Place> &previews, Ours ours)
{
    const auto count = int(files.size());
    std::vector<DecodeFloor> floors;
    for (int i = 0; i < count; ++i)
        floors.emplace_back(files.at(i), previews.at(size_t(i)));
    // The pictures are held as the pipeline's memory cache holds them, a round's replacing
    // the round's before, so each is made in memory of its own.
    std::vector<ImagePipeline::ThumbPictures> held(static_cast<size_t>(count));
    Cost mine;
    Cost theirs;
    long faults = 0;
    bool floorFirst = false;
    const auto round = [&] {
        double wall = 0;
        for (int i = 0; i < count; ++i) {
            const auto other = [&] {
                if (!floors.at(size_t(i)).decode())
                    state.SkipWithError("the floor failed");
            };
            if (floorFirst)
                theirs += costOf(other);
            const long faultsBefore = minorFaults();
            ImagePipeline::ThumbPictures pictures;
            const Cost mineNow = costOf([&] { pictures = ours(files.at(i)); });
            faults += minorFaults() - faultsBefore;
            if (pictures.fitted.isNull())
                state.SkipWithError("no picture");
            held.at(size_t(i)) = std::move(pictures);
            if (!floorFirst)
                theirs += costOf(other);
            mine += mineNow;
            wall += mineNow.wall;
            floorFirst = !floorFirst;
        }
        return wall;
    };
    // A worker of its own, kept for the whole run as the pipeline's are while a sheet
    // scrolls: a worker's memory comes from an arena of its own, which gives back what
    // is freed otherwise than the main thread's heap does.
    QThreadPool worker;
    worker.setMaxThreadCount(1);
    worker.setExpiryTimeout(-1);
    // Into the cache, and every decoder's first-call set-up done; then counted afresh.
    QtConcurrent::run(&worker, round).waitForFinished();
    mine = theirs = Cost();
    faults = 0;
    for (auto _ : state)
        state.SetIterationTime(QtConcurrent::run(&worker, round).result());
    const qint64 thumbnails = qint64(state.iterations()) * count;
    state.SetItemsProcessed(thumbnails);
    std::vector<qint64> sizes;
    for (const Place &place : previews)
        sizes.push_back(place.size);
    std::sort(sizes.begin(), sizes.end());
    state.counters["vs_floor_cpu"] = theirs.cpu / mine.cpu;
    state.counters["vs_floor_wall"] = theirs.wall / mine.wall;
    state.counters["faults_per_thumb"] = double(faults) / double(thumbnails);
    state.counters["preview_kb_median"] = double(sizes.at(sizes.size() / 2)) / 1024;
    state.counters["preview_kb_min"] = double(sizes.front()) / 1024;
    state.counters["preview_kb_max"] = double(sizes.back()) / 1024;
}

} // namespace

// A contact sheet's 400-pixel thumbnail of a camera JPEG whose pages are in the cache, on
// the path the grid's thumbnails take on the image pipeline's worker once read: the
// embedded preview read and decoded, the picture made ready in the screen's colour space
// and layout, and its copy scaled smoothly into the cell's box (the goal is 0.85).
static void BM_ThumbnailWarmOnGridPath(benchmark::State &state)
{
    const WarmShoot &shoot = WarmShoot::shared();
    if (shoot.files.size() != warmPhotoCount) {
        state.SkipWithError("could not make the shoot: it needs mate-backgrounds and exiv2");
        return;
    }
    const QColorSpace screen(QColorSpace::SRgb);
    warmRounds(state, shoot.files, shoot.previews, [&](const QString &file) {
        return ImagePipeline::thumbPictures(Preview::load(file, thumbnailSize, std::nullopt, true), screen, gridBox);
    });
}
BENCHMARK(BM_ThumbnailWarmOnGridPath)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

namespace {

// A shoot of distinct photos, each a real-sized camera file of its own with a preview of a
// photograph of its own (BenchPhotos::shootPhoto) at a camera's quality. Made once per run.
struct Shoot
{
    QTemporaryDir dir{BenchDisk::folderTemplate()};
    QStringList files;
    std::vector<Place> previews;

    bool add(const QString &path, Place preview)
    {
        if (path.isEmpty() || preview.size == 0)
            return false;
        files.append(path);
        previews.push_back(preview);
        return true;
    }
};

// Photo `number`'s preview at `size`, at one of cameras' fine and normal qualities, moved on
// where the photograph's detail would take it out of the 190 to 640 KB that cameras'
// previews of this size weigh.
QByteArray cameraPreview(int number, QSize size)
{
    static constexpr int qualities[] = {90, 75, 82, 70, 86, 78, 93, 72};
    const QImage picture = BenchPhotos::shootPhoto(number, size);
    int quality = qualities[number % int(std::size(qualities))];
    QByteArray jpeg = ImageSource::encodeJPEG(picture, quality);
    while (jpeg.size() < 190 * 1024 && quality < 97)
        jpeg = ImageSource::encodeJPEG(picture, quality += 3);
    while (jpeg.size() > 640 * 1024 && quality > 50)
        jpeg = ImageSource::encodeJPEG(picture, quality -= 5);
    return jpeg;
}

constexpr int workerShootSize = 64;

const Shoot &jpegShoot()
{
    static const Shoot shoot = [] {
        Shoot made;
        const QByteArray photo = BenchPhotos::cameraJpegWithoutPreview(made.dir.path());
        for (int i = 0; i < workerShootSize && !photo.isEmpty(); ++i) {
            const QString path = made.dir.filePath(QStringLiteral("DSC%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
            const QByteArray preview = cameraPreview(i, QSize(1616, 1080));
            const QByteArray bytes = MultiPictureFile::withExtraImage(photo, preview);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
                || !made.add(path, largeThumbnailPlace(path)))
                return Shoot();
        }
        return made;
    }();
    return shoot;
}

constexpr int cr3ShootSize = 32;

const Shoot &cr3Shoot()
{
    static const Shoot shoot = [] {
        Shoot made;
        for (int i = 0; i < cr3ShootSize; ++i) {
            const QString name = QStringLiteral("IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0'));
            const QByteArray preview = cameraPreview(i, QSize(1620, 1080));
            const QString path = BenchPhotos::canonCr3(made.dir.path(), name, preview);
            if (!made.add(path, cr3PreviewPlace(path)))
                return Shoot();
        }
        return made;
    }();
    return shoot;
}

// The grid's thumbnail as the image pipeline's worker makes it, the whole way: the disk
// cache asked, the preview read and decoded, the cache's store asked, the pictures made.
// The photos lie on a local drive, where the cache keeps none by default.
void onWorkerPath(benchmark::State &state, const Shoot &shoot, int size)
{
    if (shoot.files.size() != size) {
        state.SkipWithError("could not make the shoot: it needs mate-backgrounds and exiv2");
        return;
    }
    const PictureSources sources = PictureSources::standard();
    const QColorSpace screen(QColorSpace::SRgb);
    warmRounds(state, shoot.files, shoot.previews, [&](const QString &file) {
        return ImagePipeline::loadThumb(sources, file, QFileInfo(file).lastModified(), std::nullopt, screen, gridBox);
    });
}

} // namespace

// Distinct 24-megapixel camera JPEGs, each with a preview of its own (the goal is 0.9).
static void BM_ThumbnailWarmOnWorkerPath(benchmark::State &state)
{
    onWorkerPath(state, jpegShoot(), workerShootSize);
}
BENCHMARK(BM_ThumbnailWarmOnWorkerPath)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// Distinct 25 MB CR3s, each with a preview of its own (the goal is 0.9).
static void BM_ThumbnailOfCr3WarmOnWorkerPath(benchmark::State &state)
{
    onWorkerPath(state, cr3Shoot(), cr3ShootSize);
}
BENCHMARK(BM_ThumbnailOfCr3WarmOnWorkerPath)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
