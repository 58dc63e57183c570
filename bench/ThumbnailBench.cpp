#include "bench/BenchDisk.h"
#include "bench/BenchPhotos.h"

#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/Photos/CR3Preview.h"
#include "KorveloCore/Previews/Preview.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libheif/heif.h>
#include <turbojpeg.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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

// A cold call: the file's pages leave the cache first. The process's CPU time counts the
// decoder threads libheif starts.
template<typename Work>
Cost coldCostOf(const QString &path, Work work)
{
    BenchDisk::dropCache(path);
    const double cpu = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {processSeconds() - cpu, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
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
