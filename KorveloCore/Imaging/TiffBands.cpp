/*
 * Shrinks a TIFF picture while holding one decoded band of rows at a time. The output is built
 * from top to bottom: each output row asks the band reader for two source rows, adds up two
 * samples per pixel from each, and writes the means. Source rows are asked for in rising order, so
 * a band that has been left is not needed again and no band is decoded twice.
 */
#include "KorveloCore/Imaging/TiffBands.h"

#include "KorveloCore/Support/PixelBudget.h"

#include <QSize>

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <vector>

namespace TiffBands {

namespace {

// Where the `sample`th of two samples of output pixel `index` lies, of `outputs` pixels
// spread over `inputs`.
std::uint32_t samplePosition(int index, int sample, int outputs, std::uint32_t inputs)
{
    // Samples sit at the odd quarters of the pixel's span: 100 inputs over 10 outputs give 2 and 7
    // for pixel 0, 12 and 17 for pixel 1. The numerator factor is at most 4 * outputs - 1, so the
    // result stays below `inputs`.
    return std::uint32_t((qint64(4 * index + 2 * sample + 1) * inputs) / (qint64(4) * outputs));
}

std::uint32_t rowsPerBand(TIFF *file, std::uint32_t height)
{
    std::uint32_t rows = 0;
    if (TIFFIsTiled(file))
        TIFFGetField(file, TIFFTAG_TILELENGTH, &rows);
    else
        TIFFGetFieldDefaulted(file, TIFFTAG_ROWSPERSTRIP, &rows);
    // A file without strip rows set gets libtiff's default, a huge number meaning one strip, which
    // becomes the full height here.
    return std::clamp<std::uint32_t>(rows, 1, height);
}

// The band of rows decoded last, in stored order: libtiff's RGBA reader flips nothing
// when asked for the file's own orientation.
class Band
{
public:
    Band(TIFF *file, std::uint32_t width, std::uint32_t height, std::uint32_t rows, std::uint16_t orientation)
        : m_width(width)
        , m_height(height)
        , m_rows(rows)
        , m_pixels(std::size_t(width) * rows)
    {
        char message[1024];
        m_ready = TIFFRGBAImageOK(file, message) && TIFFRGBAImageBegin(&m_reader, file, 1, message);
        // Must follow TIFFRGBAImageBegin, which sets a bottom-left orientation of its own.
        m_reader.req_orientation = orientation;
    }
    ~Band()
    {
        if (m_ready)
            TIFFRGBAImageEnd(&m_reader);
    }
    // A copy would end the same reader twice.
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    bool isReady() const { return m_ready; }

    // Row `y` of the picture, decoding its band when it is not the one held; null when
    // the band can't be read.
    const std::uint32_t *row(std::uint32_t y)
    {
        const std::int64_t start = y - y % m_rows;
        if (start != m_start) {
            m_reader.row_offset = int(start);
            m_reader.col_offset = 0;
            // The last band may be short: with height 100 and 16 rows a band, the one starting at
            // 96 has 4.
            const std::uint32_t rows = std::min(m_rows, m_height - std::uint32_t(start));
            if (!TIFFRGBAImageGet(&m_reader, m_pixels.data(), m_width, rows))
                return nullptr;
            m_start = start;
        }
        // The pointer holds only until a row of another band is asked for, as the buffer is
        // reused.
        return m_pixels.data() + std::size_t(y - start) * m_width;
    }

private:
    TIFFRGBAImage m_reader{};
    std::uint32_t m_width, m_height, m_rows;
    std::vector<std::uint32_t> m_pixels;
    std::int64_t m_start = -1;
    bool m_ready = false;
};

} // namespace

QImage reduced(TIFF *file, std::uint32_t width, std::uint32_t height, std::uint16_t orientation, int maxPixel)
{
    const std::uint32_t rows = rowsPerBand(file, height);
    // Checked before Band allocates its buffer of width * rows pixels, 4 bytes each.
    if (maxPixel <= 0 || !PixelBudget::fitsDecode(width, rows, 4))
        return {};
    // The lower bound keeps a very thin picture from vanishing: 50000x10 at 1000 would otherwise
    // have height 0.
    const QSize size = QSize(int(std::min<std::uint32_t>(width, INT_MAX)), int(std::min<std::uint32_t>(height, INT_MAX)))
                           .scaled(maxPixel, maxPixel, Qt::KeepAspectRatio)
                           .expandedTo(QSize(1, 1));
    Band band(file, width, height, rows, orientation);
    QImage image(size, QImage::Format_RGBA8888);
    if (!band.isReady() || image.isNull())
        return {};
    std::vector<std::array<std::uint32_t, 4>> sums(std::size_t(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        std::fill(sums.begin(), sums.end(), std::array<std::uint32_t, 4>{});
        for (int sampleRow = 0; sampleRow < 2; ++sampleRow) {
            const std::uint32_t *line = band.row(samplePosition(y, sampleRow, size.height(), height));
            if (!line)
                return {};
            for (int x = 0; x < size.width(); ++x) {
                for (int sampleColumn = 0; sampleColumn < 2; ++sampleColumn) {
                    const std::uint32_t pixel = line[samplePosition(x, sampleColumn, size.width(), width)];
                    sums[x][0] += TIFFGetR(pixel);
                    sums[x][1] += TIFFGetG(pixel);
                    sums[x][2] += TIFFGetB(pixel);
                    sums[x][3] += TIFFGetA(pixel);
                }
            }
        }
        uchar *out = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            // Adding 2 rounds the mean of four samples to the nearest: a sum of 1018 gives 255,
            // 1017 gives 254.
            for (int channel = 0; channel < 4; ++channel)
                out[4 * x + channel] = uchar((sums[x][channel] + 2) / 4);
        }
    }
    return image;
}

} // namespace TiffBands
