#include "KorveloCore/Imaging/JpegRegion.h"

#include "KorveloCore/Support/PixelBudget.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace JpegRegion {

namespace {

struct Decoder
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed{};
};

[[noreturn]] void fail(j_common_ptr info)
{
    std::longjmp(static_cast<Decoder *>(info->client_data)->failed, 1);
}

// Warnings (a slightly damaged stream) still leave a usable picture, as with the whole.
void quiet(j_common_ptr, int) {}
void silent(j_common_ptr) {}

// The settings ImageDecoders::jpeg gives libjpeg-turbo's own front end (fast DCT, plain
// upsampling, BGRX), so a region and the whole agree to the pixel.
void matchWholeDecode(jpeg_decompress_struct &info)
{
    info.out_color_space = JCS_EXT_BGRX;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
}

// The header read and checked; false when the stream is no picture to decode here. Only
// plain data lives between here and the jumps back.
bool readHeader(Decoder &decoder, QByteArrayView bytes)
{
    if (setjmp(decoder.failed))
        return false;
    jpeg_mem_src(&decoder.info, reinterpret_cast<const unsigned char *>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&decoder.info, TRUE) != JPEG_HEADER_OK)
        return false;
    // A progressive picture's every scan is read before its first row comes out: a part
    // would cost nearly the whole.
    const J_COLOR_SPACE space = decoder.info.jpeg_color_space;
    return !jpeg_has_multiple_scans(&decoder.info) && space != JCS_CMYK && space != JCS_YCCK
           && PixelBudget::isPlausible(decoder.info.image_width, decoder.info.image_height, bytes.size());
}

// `area` of the stored picture in the pixels of the decoder's output, reduced as it is set
// to reduce: whole output pixels, the last row and column of the picture being partial.
QRect reducedArea(const jpeg_decompress_struct &info, const QRect &area, int reduction)
{
    const QPoint topLeft(area.left() / reduction, area.top() / reduction);
    const QPoint end((area.right() + reduction) / reduction, (area.bottom() + reduction) / reduction);
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()))
        .intersected(QRect(0, 0, int(info.output_width), int(info.output_height)));
}

// Rows `area` of the output into `picture` (the area's size); false on a fatal error.
bool readArea(Decoder &decoder, const QRect &area, QImage &picture, std::vector<unsigned char> &row)
{
    if (setjmp(decoder.failed))
        return false;
    jpeg_start_decompress(&decoder.info);
    // The crop widens to whole blocks on the left; the row keeps what it widened by.
    JDIMENSION left = JDIMENSION(area.x());
    JDIMENSION width = JDIMENSION(area.width());
    jpeg_crop_scanline(&decoder.info, &left, &width);
    row.resize(size_t(decoder.info.output_width) * 4);
    const size_t widened = size_t(area.x()) - left;
    if (area.y() > 0)
        jpeg_skip_scanlines(&decoder.info, JDIMENSION(area.y()));
    for (int y = 0; y < area.height(); ++y) {
        JSAMPROW target = row.data();
        if (jpeg_read_scanlines(&decoder.info, &target, 1) != 1)
            return false;
        std::memcpy(picture.scanLine(y), row.data() + widened * 4, size_t(area.width()) * 4);
    }
    return true;
}

} // namespace

Part decode(QByteArrayView bytes, QRect rect, int reduction)
{
    if (bytes.size() < 4 || (reduction != 1 && reduction != 2 && reduction != 4 && reduction != 8))
        return {};
    Decoder decoder;
    decoder.info.err = jpeg_std_error(&decoder.errors);
    decoder.errors.error_exit = fail;
    decoder.errors.emit_message = quiet;
    decoder.errors.output_message = silent;
    jpeg_create_decompress(&decoder.info);
    decoder.info.client_data = &decoder;
    Part part;
    std::vector<unsigned char> row;
    if (readHeader(decoder, bytes)) {
        matchWholeDecode(decoder.info);
        decoder.info.scale_num = 1;
        decoder.info.scale_denom = unsigned(reduction);
        jpeg_calc_output_dimensions(&decoder.info);
        const QRect stored(0, 0, int(decoder.info.image_width), int(decoder.info.image_height));
        const QRect area = reducedArea(decoder.info, rect.intersected(stored), reduction);
        if (!area.isEmpty())
            part.picture = QImage(area.size(), QImage::Format_RGB32);
        if (!part.picture.isNull() && readArea(decoder, area, part.picture, row))
            part.covered = QRect(area.topLeft() * reduction, area.size() * reduction).intersected(stored);
        else
            part.picture = QImage();
    }
    jpeg_destroy_decompress(&decoder.info);
    return part;
}

} // namespace JpegRegion
