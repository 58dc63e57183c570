#pragma once

#include "KorveloCore/Media360/YuvPlanes.h"

#include <QImage>
#include <QSize>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>

// What every reader of video files through FFmpeg shares: owners of FFmpeg's objects, where
// its messages go, and a decoded picture as a QImage.
namespace FFmpegParts {

struct FormatCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecFreer
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct PacketFreer
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct FrameFreer
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
using FormatPointer = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPointer = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPointer = std::unique_ptr<AVPacket, PacketFreer>;
struct ResamplerFreer
{
    void operator()(SwrContext *context) const { swr_free(&context); }
};
using FramePointer = std::unique_ptr<AVFrame, FrameFreer>;
using ResamplerPointer = std::unique_ptr<SwrContext, ResamplerFreer>;

// Damaged clips are common on cards and the readers never report them, so FFmpeg's
// complaints stay out of the console: they go to the "korvelo.media.ffmpeg" category's
// warnings, off unless logging rules turn that category on to look into a file. Once per
// process.
void routeLog();

// Whether the file was read as QuickTime or MPEG-4, the family whose headers hold a track's
// every fact.
bool isQuickTimeFamily(const AVFormatContext *format);
// Whether the container's headers already hold every fact the readers take: a QuickTime or
// MPEG-4 file with its duration. Other files need FFmpeg's look at their first packets,
// which decodes a picture and costs as much as the picture asked for.
bool headersTellAll(const AVFormatContext *format);

// The frame as 8-bit RGBA, shrunk to fit inside `fitInside` keeping its shape (never
// enlarged; its own size when `fitInside` is not valid); null when it can't be converted.
QImage picture(const AVFrame *frame, QSize fitInside = {});

// The frame's own planes, kept by a reference to its buffers (nothing is copied), when it
// is 8-bit 4:2:0 in a colour matrix YuvPlanes knows (BT.601, BT.709, or none said, which
// the RGBA conversion takes for BT.601 too); null for any other frame.
YuvPlanes planes(const AVFrame *frame);

} // namespace FFmpegParts
