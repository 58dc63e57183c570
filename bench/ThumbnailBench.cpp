#include "bench/BenchImages.h"
#include "bench/BenchTiming.h"

#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/Photos/CR3Preview.h"
#include "KorveloCore/Previews/Preview.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>

// A contact sheet's 400-pixel thumbnail, as the grid asks for it (oriented, thumbnail
// mode). The promise: at least 60 a second on one core, from a 24-megapixel camera JPEG
// and from a RAW file's embedded preview, and at least 0.85 of the speed of the peer: a
// bare libjpeg-turbo decode, DCT-scaled to 400 pixels or more, of the preview bytes taken
// out of the file once. Each round times ours and then the peer's, so both see the same
// machine; the iteration time is ours and `vs_libjpeg` the peer's time over ours. The JPEG
// without a large thumbnail, whose peer decodes the whole file, shows the floor set by
// decoding 24 megapixels at 1/8 scale, which is bound by the entropy decoding of every
// coefficient.
namespace {

constexpr int thumbnailSize = 400;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The preview a camera JPEG carries as its Multi-Picture large thumbnail.
QByteArray largeThumbnailOf(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    const QList<MultiPicture::Image> thumbnails = MultiPicture::largeThumbnails(bytes);
    return thumbnails.isEmpty() ? QByteArray() : bytes.mid(thumbnails.first().offset, thumbnails.first().size);
}

QByteArray cr3PreviewOf(const QString &path)
{
    const auto found = CR3Preview::read(path);
    return found ? found->jpeg : QByteArray();
}

// The peer: the smallest DCT scaling that keeps the long side at 400 pixels or more.
class TurboDecode
{
public:
    explicit TurboDecode(QByteArray jpeg)
        : m_jpeg(std::move(jpeg))
    {
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        if (!m_handle || tjDecompressHeader3(m_handle.get(), data(), size(), &width, &height, &subsampling, &colorspace) != 0)
            return;
        int count = 0;
        const tjscalingfactor *factors = tjGetScalingFactors(&count);
        m_scale = {1, 1};
        for (int i = 0; i < count; ++i) {
            const int side = TJSCALED(std::max(width, height), factors[i]);
            if (side >= thumbnailSize && side < TJSCALED(std::max(width, height), m_scale))
                m_scale = factors[i];
        }
        m_width = TJSCALED(width, m_scale);
        m_height = TJSCALED(height, m_scale);
        m_pixels.resize(qsizetype(m_width) * m_height * 4);
    }

    bool valid() const { return m_width > 0; }
    bool decode()
    {
        return tjDecompress2(m_handle.get(), data(), size(), reinterpret_cast<unsigned char *>(m_pixels.data()), m_width, 0, m_height, TJPF_BGRX, 0) == 0;
    }

private:
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(m_jpeg.constData()); }
    unsigned long size() const { return static_cast<unsigned long>(m_jpeg.size()); }

    QByteArray m_jpeg;
    std::unique_ptr<void, int (*)(tjhandle)> m_handle{tjInitDecompress(), tjDestroy};
    tjscalingfactor m_scale{1, 1};
    int m_width = 0;
    int m_height = 0;
    QByteArray m_pixels;
};

void loadThumbnails(benchmark::State &state, const QString &path, const QByteArray &preview)
{
    TurboDecode peer(preview);
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const double seconds = BenchTiming::secondsOf([&] {
            const QImage picture = Preview::load(path, thumbnailSize, std::nullopt, true);
            if (picture.isNull())
                state.SkipWithError("no picture");
            benchmark::DoNotOptimize(picture.constBits());
        });
        state.SetIterationTime(seconds);
        ours += seconds;
        if (peer.valid())
            theirs += BenchTiming::secondsOf([&] { benchmark::DoNotOptimize(peer.decode()); });
    }
    state.SetItemsProcessed(state.iterations());
    if (peer.valid())
        state.counters["vs_libjpeg"] = theirs / ours;
}

} // namespace

static void BM_ThumbnailFrom24MegapixelJpeg(benchmark::State &state)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
    const QString path = BenchImages::cameraJpeg(dir.path(), state.range(0) != 0);
    loadThumbnails(state, path, state.range(0) != 0 ? largeThumbnailOf(path) : fileBytes(path));
}
BENCHMARK(BM_ThumbnailFrom24MegapixelJpeg)->ArgName("largeThumbnail")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

static void BM_ThumbnailFromCr3Preview(benchmark::State &state)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
    const QString path = BenchImages::canonCr3(dir.path());
    loadThumbnails(state, path, cr3PreviewOf(path));
}
BENCHMARK(BM_ThumbnailFromCr3Preview)->Unit(benchmark::kMillisecond)->UseManualTime();
