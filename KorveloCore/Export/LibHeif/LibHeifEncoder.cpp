/*
 * Encodes a picture as HEIC in memory through libheif and returns the file's bytes, or an empty
 * array when a step fails. Pixels are copied into a libheif image, which the context encodes;
 * metadata is then attached to the encoded result and the whole is written out through a callback.
 * Each libheif object goes into an owning pointer once it is obtained, so the early returns
 * release what exists so far.
 */
#include "KorveloCore/Export/LibHeif/LibHeifEncoder.h"

#include <QLoggingCategory>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcHeifEncoder, "korvelo.export")

struct HeifFree
{
    // One overload for each handle type lets a single deleter serve all the owning pointers below.
    void operator()(heif_context *context) const { heif_context_free(context); }
    void operator()(heif_encoder *encoder) const { heif_encoder_release(encoder); }
    void operator()(heif_image *image) const { heif_image_release(image); }
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};

heif_error appendTo(heif_context *, const void *data, size_t size, void *bytes)
{
    // `bytes` is the pointer given to heif_context_write, here the result array. Appending lets
    // the output arrive in more than one call.
    static_cast<QByteArray *>(bytes)->append(static_cast<const char *>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

bool failed(const heif_error &error)
{
    if (error.code == heif_error_Ok)
        return false;
    // The message is logged here because callers return only an empty array, which carries no
    // reason.
    qCWarning(lcHeifEncoder) << "libheif:" << error.message;
    return true;
}

} // namespace

namespace LibHeifEncoder {

QByteArray heic(const QImage &picture, int percent, const QByteArray &exif, const QByteArray &xmp, const QByteArray &icc)
{
    // This format has three bytes per pixel and no alpha, matching the interleaved RGB image and
    // the copy below.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return {};
    std::unique_ptr<heif_context, HeifFree> context(heif_context_alloc());
    heif_encoder *rawEncoder = nullptr;
    if (failed(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)))
        return {};
    std::unique_ptr<heif_encoder, HeifFree> encoder(rawEncoder);
    heif_image *rawImage = nullptr;
    if (failed(heif_encoder_set_lossy_quality(encoder.get(), percent))
        || failed(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                                    &rawImage)))
        return {};
    std::unique_ptr<heif_image, HeifFree> image(rawImage);
    if (failed(heif_image_add_plane(image.get(), heif_channel_interleaved, rgb.width(), rgb.height(), 8)))
        return {};
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return {};
    // Copied row by row because the two row lengths can differ: at width 5 a row has 15 bytes of
    // pixels, but QImage pads it to 16.
    for (int row = 0; row < rgb.height(); ++row)
        std::memcpy(plane + qsizetype(row) * stride, rgb.constScanLine(row), size_t(rgb.width()) * 3);
    // The profile belongs to the image being encoded, so it is set before the encode call.
    if (!icc.isEmpty() && failed(heif_image_set_raw_color_profile(image.get(), "prof", icc.constData(), size_t(icc.size()))))
        return {};
    heif_image_handle *rawHandle = nullptr;
    if (failed(heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &rawHandle)))
        return {};
    std::unique_ptr<heif_image_handle, HeifFree> handle(rawHandle);
    // EXIF and XMP attach to the encoded image's handle, so they can only follow the encoding, and
    // must precede the write to be in the output.
    if (!exif.isEmpty() && failed(heif_context_add_exif_metadata(context.get(), handle.get(), exif.constData(), int(exif.size()))))
        return {};
    if (!xmp.isEmpty() && failed(heif_context_add_XMP_metadata(context.get(), handle.get(), xmp.constData(), int(xmp.size()))))
        return {};
    QByteArray bytes;
    heif_writer writer{1, appendTo};
    if (failed(heif_context_write(context.get(), &writer, &bytes)))
        return {};
    return bytes;
}

} // namespace LibHeifEncoder

// The module's entry point for ExportEncoders::heic.
extern "C" QByteArray korveloEncodeHeic(const QImage &picture, int percent, const QByteArray &exif,
                                        const QByteArray &xmp, const QByteArray &icc)
{
    // C linkage leaves the parameter types out of the symbol, so a caller's declaration must be
    // kept equal to this one by hand.
    return LibHeifEncoder::heic(picture, percent, exif, xmp, icc);
}
