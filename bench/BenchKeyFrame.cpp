/*
 * Opens a video, seeks to a key frame and passes that single packet through a decoder. Each libav
 * object goes to an owner as soon as it exists, so every early return frees what was made so far.
 */
#include "bench/BenchKeyFrame.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <memory>

namespace BenchKeyFrame {

namespace {

// One overload for each libav type, since each has its own free function; these take a pointer's
// address and null it, here the parameter's copy.
struct Closer
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
template<typename T> using Owned = std::unique_ptr<T, Closer>;

} // namespace

qint64 decode(const QString &path, double seconds)
{
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return 0;
    // Owned only from here, because avformat_open_input frees the context itself when it fails.
    const Owned<AVFormatContext> format(opened);
    const int index = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return 0;
    const AVStream *stream = opened->streams[index];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    const Owned<AVCodecContext> decoder(avcodec_alloc_context3(codec));
    if (!codec || !decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return 0;
    // Seconds become ticks of the stream's time base: 2 s at 1/90000 is 180000. The backward flag
    // asks for a key frame at or before that tick.
    av_seek_frame(opened, index, std::llround(seconds / av_q2d(stream->time_base)), AVSEEK_FLAG_BACKWARD);
    const Owned<AVPacket> packet(av_packet_alloc());
    const Owned<AVFrame> frame(av_frame_alloc());
    while (av_read_frame(opened, packet.get()) >= 0) {
        if (packet->stream_index == index && (packet->flags & AV_PKT_FLAG_KEY))
            break;
        av_packet_unref(packet.get());
    }
    // When the file ends without a key frame the packet is blank, so its size of 0 leads to the
    // failure return.
    const qint64 bytes = packet->size;
    // The null packet starts draining: a decoder that holds frames back for reordering or
    // threading then gives up its only one instead of asking for more input.
    if (bytes <= 0 || avcodec_send_packet(decoder.get(), packet.get()) < 0 || avcodec_send_packet(decoder.get(), nullptr) < 0
        || avcodec_receive_frame(decoder.get(), frame.get()) < 0)
        return 0;
    return bytes;
}

} // namespace BenchKeyFrame
