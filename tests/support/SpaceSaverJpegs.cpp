/*
 * Writes test JPEGs of chosen layout and markers through libjpeg, reads them back as quantised
 * coefficients, and compares pictures by score. Every libjpeg session follows one pattern: a
 * Failure is installed as its error manager, setjmp marks the way out, and a libjpeg error jumps
 * there to free the session and close the file. The write overloads differ only in where samples
 * come from and share writeSamples.
 */
#include "tests/support/SpaceSaverJpegs.h"

#include "spacesaver/spacesaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

namespace SpaceSaverJpegs {

namespace {

struct Failure
{
    // Must stay the first member: libjpeg hands back a pointer to the manager, which the handlers
    // cast to the Failure around it.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int warnings = 0;
};

// libjpeg doesn't expect its error handler to return, so this leaves by longjmp. The jump buffer
// must have been filled by a setjmp in a function that is still running.
void fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Failure *>(info->err)->jump, 1);
}

void countWarning(j_common_ptr info, int level)
{
    // libjpeg passes -1 for a warning about corrupt data and 0 or more for trace messages, which
    // are ignored.
    if (level < 0)
        ++reinterpret_cast<Failure *>(info->err)->warnings;
}

// Depends on position and channel alone, so the same shape gets the same samples. At x = 0, y = 0,
// channel 0 the wave is 110, the edge 0 and the noise -11, which makes 99; the edge adds 40 in
// every other 16-pixel square.
unsigned char value(int x, int y, int channel)
{
    const double wave = 110 + 60 * std::sin(x * 0.07 + channel) * std::cos(y * 0.05 - channel);
    const double edge = ((x / 16 + y / 16) % 2) ? 40 : 0;
    const double noise = ((x * 7919 + y * 104729 + channel * 31) % 23) - 11;
    return (unsigned char)std::clamp(wave + edge + noise, 0.0, 255.0);
}

void setSampling(jpeg_compress_struct &info, Layout layout)
{
    // The first component gets its own factors and the rest share theirs: 2x2 against 1x1 stores
    // the others at half the width and height.
    const auto sampling = [&](int h0, int v0, int h, int v) {
        info.comp_info[0].h_samp_factor = h0;
        info.comp_info[0].v_samp_factor = v0;
        for (int c = 1; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = h;
            info.comp_info[c].v_samp_factor = v;
        }
    };
    switch (layout) {
    case Layout::s444: case Layout::cmyk: case Layout::rgb: sampling(1, 1, 1, 1); break;
    case Layout::s420: sampling(2, 2, 1, 1); break;
    case Layout::s422: sampling(2, 1, 1, 1); break;
    case Layout::grey: break;
    }
}

} // namespace

namespace {

// Writes `shape` with each sample from `sample(x, y, channel)`.
template<typename Sample>
void writeSamples(const QString &path, const Shape &shape, Sample sample)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        throw std::runtime_error("can't write the test JPEG");
    jpeg_compress_struct info;
    Failure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = fail;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        throw std::runtime_error("libjpeg refused the test JPEG");
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    const bool grey = shape.layout == Layout::grey, cmyk = shape.layout == Layout::cmyk;
    info.image_width = JDIMENSION(shape.width);
    info.image_height = JDIMENSION(shape.height);
    info.input_components = grey ? 1 : cmyk ? 4 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    // For RGB input libjpeg would store YCbCr by default; this keeps the channels as they are.
    if (shape.layout == Layout::rgb)
        jpeg_set_colorspace(&info, JCS_RGB);
    jpeg_set_quality(&info, shape.quality, TRUE);
    // Has to follow the defaults and the colour space, which both set the sampling factors anew.
    // The same holds for the JFIF and Adobe switches below.
    setSampling(info, shape.layout);
    info.arith_code = shape.arithmetic;
    info.restart_in_rows = shape.restartRows;
    info.write_JFIF_header = shape.jfif;
    info.write_Adobe_marker = shape.adobe;
    jpeg_start_compress(&info, TRUE);
    // libjpeg takes extra markers only between starting the compression and the first scanline.
    for (const Segment &segment : shape.segments)
        jpeg_write_marker(&info, segment.marker, reinterpret_cast<const JOCTET *>(segment.payload.constData()),
                          unsigned(segment.payload.size()));
    std::vector<unsigned char> row(size_t(shape.width) * size_t(info.input_components));
    // jpeg_write_scanlines advances next_scanline, which also serves as the y of the row being
    // filled.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < shape.width; ++x)
            for (int c = 0; c < info.input_components; ++c)
                row[size_t(x * info.input_components + c)] = sample(x, int(info.next_scanline), c);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

} // namespace

void write(const QString &path, const Shape &shape)
{
    writeSamples(path, shape, value);
}

void write(const QString &path, const Shape &shape, const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Quality, markers and coding options come from the caller's shape; size and layout are
    // replaced to fit the picture's three channels.
    Shape sized = shape;
    sized.width = rgb.width();
    sized.height = rgb.height();
    sized.layout = Layout::s444;
    writeSamples(path, sized, [&rgb](int x, int y, int channel) { return rgb.constScanLine(y)[3 * x + channel]; });
}

Decoded read(const QString &path)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        throw std::runtime_error("can't read the JPEG");
    jpeg_decompress_struct info;
    Failure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = fail;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        throw std::runtime_error("libjpeg can't read the JPEG");
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    // Must be asked for before the header is read, or the segments are skipped. The limit of
    // 0xFFFF keeps any payload whole, as a segment's length has 16 bits.
    for (int marker = JPEG_APP0; marker <= JPEG_APP0 + 15; ++marker)
        jpeg_save_markers(&info, marker, 0xFFFF);
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    // Decodes the entropy coding only, without dequantising, so the blocks hold the exact integers
    // stored in the file.
    jvirt_barray_ptr *arrays = jpeg_read_coefficients(&info);
    Decoded decoded;
    decoded.progressive = info.progressive_mode;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        decoded.segments.append({m->marker, QByteArray(reinterpret_cast<const char *>(m->data), int(m->data_length))});
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info &component = info.comp_info[c];
        std::array<quint16, 64> table{};
        for (int k = 0; k < 64; ++k)
            table[size_t(k)] = component.quant_table->quantval[k];
        decoded.tables.push_back(table);
        std::vector<std::array<short, 64>> blocks;
        // These sizes leave out the dummy blocks that pad a component to whole MCUs.
        for (JDIMENSION row = 0; row < component.height_in_blocks; ++row) {
            // Gives a read-only view of one block row that libjpeg owns, hence the copy of each
            // block before the next access and before the session is destroyed.
            JBLOCKARRAY line = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[c], row, 1, FALSE);
            for (JDIMENSION column = 0; column < component.width_in_blocks; ++column) {
                std::array<short, 64> block{};
                for (int k = 0; k < 64; ++k)
                    block[size_t(k)] = line[0][column][k];
                blocks.push_back(block);
            }
        }
        decoded.blocks.push_back(std::move(blocks));
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return decoded;
}

QString writePhoto(const QString &path, Layout layout, int width)
{
    Shape shape;
    shape.width = width;
    // Four to three in whole numbers: a width of 400 gives a height of 300.
    shape.height = width * 3 / 4;
    shape.quality = 98;
    shape.layout = layout;
    QDir().mkpath(QFileInfo(path).absolutePath());
    write(path, shape);
    return path;
}

// Changes the sampling factors in the frame header and leaves the coded data alone, so the header
// no longer need match it. Each value packs the horizontal factor in the high four bits and the
// vertical in the low: 0x21 means 2x1.
void setSampling(const QString &path, int luma, int chroma)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("can't open the test JPEG");
    QByteArray bytes = file.readAll();
    // Takes the first FF C0 in the file, so no segment before the frame header may contain that
    // pair.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        throw std::runtime_error("no baseline frame header");
    // The marker, length, precision, height and width fill 9 bytes, then comes the component
    // count. Each component takes 3 bytes with its sampling second, so three components have
    // theirs at offsets 11, 14 and 17.
    const int components = int(quint8(bytes.at(frame + 9)));
    for (int c = 0; c < components; ++c)
        bytes[frame + 11 + 3 * c] = char(c == 0 ? luma : chroma);
    // Reading left the position at the end; the bytes keep their length, so writing from the start
    // replaces the file exactly.
    file.seek(0);
    file.write(bytes);
}

bool decodesCleanly(const QString &path)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info;
    Failure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = fail;
    // libjpeg carries on past much corrupt data with just a warning, so finishing the decoding is
    // not enough to count as clean.
    failure.manager.emit_message = countWarning;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    std::vector<unsigned char> row(size_t(info.output_width) * size_t(info.output_components));
    // The pixels are discarded, but every row has to be decoded for its warnings to show.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return failure.warnings == 0;
}

std::vector<float> linearRGB(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::vector<float> pixels;
    pixels.reserve(size_t(rgb.width()) * size_t(rgb.height()) * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        // Fetched row by row because QImage pads its lines to 4 bytes.
        const uchar *line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width() * 3; ++x) {
            const double v = line[x] / 255.0;
            // Undoes the sRGB curve: bytes up to 10 fall on its straight part (10 gives about
            // 0.003), and 128 gives about 0.216.
            pixels.push_back(float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)));
        }
    }
    return pixels;
}

double wholePictureScore(const QString &original, const QString &changed)
{
    const QImage before(original), after(changed);
    // A changed picture that can't be read has an empty size, so the size comparison catches it
    // too.
    if (before.isNull() || before.size() != after.size())
        return -1;
    const std::vector<float> a = linearRGB(before), b = linearRGB(after);
    return ss_ssimulacra2_rgb(a.data(), b.data(), before.width(), before.height());
}

} // namespace SpaceSaverJpegs
