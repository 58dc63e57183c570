// ImageDecoders' camera RAW work through LibRaw, inside the RAW module (LazyModule), which
// a launch never loads.

#include "KorveloCore/Imaging/LibRaw/LibRawFile.h"

#include "KorveloCore/Support/PixelBudget.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QSize>

#include <libraw/libraw.h>

#include <memory>
#include <optional>

namespace {

void ignoreDataError(void *, const char *, const int)
{
}

std::unique_ptr<LibRaw> openRaw(const QString &path)
{
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->set_dataerror_handler(ignoreDataError, nullptr);
    try {
        if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
            return nullptr;
    } catch (...) {
        return nullptr;
    }
    return raw;
}

} // namespace

extern "C" QImage korveloRawRendering(const QString &path, bool halfSize, bool stored)
{
    auto raw = openRaw(path);
    if (!raw || !PixelBudget::isPlausible(raw->imgdata.sizes.width, raw->imgdata.sizes.height, QFileInfo(path).size() * 4))
        return {};
    raw->imgdata.params.half_size = halfSize ? 1 : 0;
    if (stored)
        raw->imgdata.params.user_flip = 0;
    raw->imgdata.params.use_camera_wb = 1;
    try {
        if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
            return {};
        int error = 0;
        libraw_processed_image_t *processed = raw->dcraw_make_mem_image(&error);
        if (!processed)
            return {};
        std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t *)> owner(
            processed, [](libraw_processed_image_t *image) { LibRaw::dcraw_clear_mem(image); });
        if (processed->type != LIBRAW_IMAGE_BITMAP || processed->colors != 3 || processed->bits != 8)
            return {};
        const QImage view(processed->data, processed->width, processed->height, processed->width * 3,
                          QImage::Format_RGB888);
        QImage picture = view.copy();
        picture.setColorSpace(QColorSpace::SRgb);
        return picture;
    } catch (...) {
        return {};
    }
}

extern "C" std::optional<QSize> korveloRawSize(const QString &path)
{
    const auto raw = openRaw(path);
    if (!raw)
        return std::nullopt;
    // The size dcraw_process renders at: pixel aspect and rotated sensors applied, the
    // picture left in stored orientation as `file` leaves it.
    raw->imgdata.params.user_flip = 0;
    if (raw->adjust_sizes_info_only() != LIBRAW_SUCCESS || raw->imgdata.sizes.iwidth == 0
        || raw->imgdata.sizes.iheight == 0)
        return std::nullopt;
    return QSize(raw->imgdata.sizes.iwidth, raw->imgdata.sizes.iheight);
}

extern "C" std::optional<QSize> korveloRawPreviewSize(const QString &path)
{
    const auto raw = openRaw(path);
    if (!raw || raw->imgdata.thumbnail.twidth == 0 || raw->imgdata.thumbnail.theight == 0)
        return std::nullopt;
    return QSize(raw->imgdata.thumbnail.twidth, raw->imgdata.thumbnail.theight);
}

extern "C" LibRawFile::Preview korveloRawPreview(const QString &path)
{
    const auto raw = openRaw(path);
    if (!raw)
        return {};
    try {
        if (raw->unpack_thumb() != LIBRAW_SUCCESS)
            return {};
    } catch (...) {
        return {};
    }
    const libraw_thumbnail_t &thumb = raw->imgdata.thumbnail;
    if (!thumb.thumb || thumb.tlength == 0)
        return {};
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG)
        return {QByteArray(thumb.thumb, qsizetype(thumb.tlength)), {}};
    if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP && thumb.tcolors == 3
        && qint64(thumb.twidth) * thumb.theight * 3 <= qint64(thumb.tlength))
        return {{},
                QImage(reinterpret_cast<const uchar *>(thumb.thumb), thumb.twidth, thumb.theight, thumb.twidth * 3,
                       QImage::Format_RGB888)
                    .copy()};
    return {};
}
