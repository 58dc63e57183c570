#include "KorveloCore/Media360/FFmpeg/FFmpegParts.h"

#include <QByteArray>
#include <QLoggingCategory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <mutex>

namespace FFmpegParts {

namespace {

// FFmpeg's own category, apart from the module's: turning on "korvelo.media" to look into
// the program's handling of videos must not bring every damaged clip's complaints with it.
Q_LOGGING_CATEGORY(lcFFmpeg, "korvelo.media.ffmpeg", QtCriticalMsg)

void logFFmpeg(void *context, int level, const char *format, va_list arguments)
{
    if (level > AV_LOG_WARNING || !lcFFmpeg().isWarningEnabled())
        return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    qCWarning(lcFFmpeg, "%s", QByteArray(line).trimmed().constData());
}

// The size a picture takes to fit inside `bounds` keeping its shape, never larger than it
// is; its own size without bounds.
QSize fitted(QSize picture, QSize bounds)
{
    if (!bounds.isValid() || (picture.width() <= bounds.width() && picture.height() <= bounds.height()))
        return picture;
    return picture.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

void routeLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_WARNING);
        av_log_set_callback(logFFmpeg);
    });
}

bool isQuickTimeFamily(const AVFormatContext *format)
{
    return format->iformat && QByteArray(format->iformat->name).split(',').contains("mov");
}

bool headersTellAll(const AVFormatContext *format)
{
    return isQuickTimeFamily(format) && format->duration > 0;
}

QImage picture(const AVFrame *frame, QSize fitInside)
{
    if (frame->width <= 0 || frame->height <= 0)
        return {};
    const QSize size = fitted(QSize(frame->width, frame->height), fitInside);
    SwsContext *scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), size.width(), size.height(),
                                        AV_PIX_FMT_RGBA, SWS_AREA, nullptr, nullptr, nullptr);
    if (!scaler)
        return {};
    // The stream's own colour matrix and range: FFmpeg's default would take every picture
    // for standard-definition television.
    const int colourSpace = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame->colorspace);
    sws_setColorspaceDetails(scaler, sws_getCoefficients(colourSpace), frame->color_range == AVCOL_RANGE_JPEG,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    // libswscale's vector code stores whole blocks, past the end of a row or the picture
    // that isn't a multiple of them: the picture gets a padded buffer of its own.
    const qsizetype stride = (qsizetype(size.width()) * 4 + 63) / 64 * 64;
    auto *buffer = static_cast<uchar *>(av_malloc(size_t(stride) * size_t(size.height() + 1)));
    if (!buffer) {
        sws_freeContext(scaler);
        return {};
    }
    QImage image(buffer, size.width(), size.height(), stride, QImage::Format_RGBA8888, av_free, buffer);
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    return rows == size.height() ? image : QImage();
}

YuvPlanes planes(const AVFrame *frame)
{
    const auto format = AVPixelFormat(frame->format);
    if ((format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) || frame->width <= 0 || frame->height <= 0)
        return {};
    YuvPlanes::Matrix matrix = YuvPlanes::Matrix::bt601;
    switch (frame->colorspace) {
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        break;
    case AVCOL_SPC_BT709:
        matrix = YuvPlanes::Matrix::bt709;
        break;
    default:
        return {};
    }
    // Rows stored bottom up (a negative stride) go the RGBA way: a texture's rows can't.
    if (frame->linesize[0] <= 0 || frame->linesize[1] <= 0 || frame->linesize[2] <= 0)
        return {};
    AVFrame *clone = av_frame_clone(frame);
    if (!clone)
        return {};
    std::shared_ptr<const void> owner(clone, [](const void *kept) {
        auto *frame = static_cast<AVFrame *>(const_cast<void *>(kept));
        av_frame_free(&frame);
    });
    const auto plane = [&](int index) { return YuvPlanes::Plane{clone->data[index], clone->linesize[index]}; };
    // A "J" format is full range whatever the frame says.
    const bool fullRange = frame->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P;
    return YuvPlanes(QSize(frame->width, frame->height), {plane(0), plane(1), plane(2)}, matrix, fullRange, std::move(owner));
}

} // namespace FFmpegParts
