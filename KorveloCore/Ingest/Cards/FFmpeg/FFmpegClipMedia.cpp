#include "KorveloCore/Ingest/Cards/FFmpeg/FFmpegClipMedia.h"

#include "KorveloCore/Media360/FFmpeg/FFmpegParts.h"

#include <QFile>
#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/intreadwrite.h>
}

#include <cmath>

namespace {

using FFmpegParts::FramePointer;

// QuickTime and MPEG-4 files carry each track's codec code in its sample entry; other
// containers (MPEG transport streams, MXF, AVI) name codecs their own way.
std::uint32_t fourCharacters(const char *text)
{
    return std::uint32_t(uint8_t(text[0])) << 24 | std::uint32_t(uint8_t(text[1])) << 16 | std::uint32_t(uint8_t(text[2])) << 8
           | std::uint32_t(uint8_t(text[3]));
}

// The code a QuickTime file would give the codec, for containers that give none.
std::optional<std::uint32_t> usualCode(const AVCodecParameters *codec)
{
    switch (codec->codec_id) {
    case AV_CODEC_ID_H264:
        return fourCharacters("avc1");
    case AV_CODEC_ID_HEVC:
        return fourCharacters("hvc1");
    case AV_CODEC_ID_PRORES: {
        static const char *const byProfile[] = {"apco", "apcs", "apcn", "apch", "ap4h", "ap4x"};
        if (codec->profile >= 0 && codec->profile < int(std::size(byProfile)))
            return fourCharacters(byProfile[codec->profile]);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

AVStream *firstVideo(const AVFormatContext *format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream *stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

// Degrees the picture turns clockwise to be shown upright: a multiple of 90.
int clockwiseTurn(const AVStream *stream)
{
    size_t size = 0;
    const auto *matrix = reinterpret_cast<const int32_t *>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    const double degrees = -av_display_rotation_get(matrix);
    if (!std::isfinite(degrees))
        return 0;
    const int quarter = int(std::lround(degrees / 90)) % 4;
    return (quarter + 4) % 4 * 90;
}

// The frame turned `turn` degrees clockwise, fitted inside `bound` once turned.
QImage pictureOf(const AVFrame *frame, QSize bound, int turn)
{
    const QImage image = FFmpegParts::picture(frame, turn % 180 ? bound.transposed() : bound);
    return turn && !image.isNull() ? image.transformed(QTransform().rotate(turn)) : image;
}

} // namespace

struct FFmpegClipMedia::Context
{
    FFmpegParts::FormatPointer format;
    AVStream *video = nullptr; // the index's look-ups take it mutable

    // The forward decoding of pictures.
    FFmpegParts::CodecPointer decoder;
    FFmpegParts::PacketPointer packet;
    bool decoding = false; // the decoder has started from a seek
    bool drained = false;  // the end of the file was handed to the decoder
    // The last frame decoded at or before the time asked, and the one decoded after it.
    FramePointer shown;
    FramePointer ahead;

    int64_t startTime() const { return video->start_time == AV_NOPTS_VALUE ? 0 : video->start_time; }
    static int64_t timeOf(const AVFrame *frame)
    {
        return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    }
    bool openDecoder();
    bool nearerBySeeking(int64_t target, int64_t reached) const;
    void seek(int64_t target);
    FramePointer decodeNext();
};

bool FFmpegClipMedia::Context::openDecoder()
{
    if (decoder)
        return true;
    const AVCodec *codec = avcodec_find_decoder(video->codecpar->codec_id);
    FFmpegParts::CodecPointer made(avcodec_alloc_context3(codec));
    if (!codec || !made || avcodec_parameters_to_context(made.get(), video->codecpar) < 0
        || avcodec_open2(made.get(), codec, nullptr) < 0)
        return false;
    decoder = std::move(made);
    packet.reset(av_packet_alloc());
    return bool(packet);
}

// Decoding forward beats a seek for the next few seconds, unless the container's index
// has a key frame between what was decoded last and the time asked: a seek starts there
// and decodes fewer frames. Backwards, the key frame before the time is always nearer.
bool FFmpegClipMedia::Context::nearerBySeeking(int64_t target, int64_t reached) const
{
    if (!decoding || (shown && timeOf(shown.get()) > target) || target - reached > int64_t(2 / av_q2d(video->time_base)))
        return true;
    const int key = av_index_search_timestamp(video, target, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry *entry = key >= 0 ? avformat_index_get_entry(video, key) : nullptr;
    return entry && entry->timestamp > reached;
}

void FFmpegClipMedia::Context::seek(int64_t target)
{
    if (av_seek_frame(format.get(), video->index, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format.get(), video->index, startTime(), AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(decoder.get());
    shown.reset();
    ahead.reset();
    decoding = true;
    drained = false;
}

FFmpegClipMedia::FFmpegClipMedia(std::unique_ptr<Context> context)
    : m_context(std::move(context))
{
}

FFmpegClipMedia::~FFmpegClipMedia() = default;

std::unique_ptr<FFmpegClipMedia> FFmpegClipMedia::open(const QString &path)
{
    FFmpegParts::routeLog();
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return nullptr;
    auto context = std::make_unique<Context>();
    context->format.reset(opened);
    // A QuickTime file's headers hold every fact read here; other containers need a look
    // at their first packets, which is slower.
    if (!FFmpegParts::headersTellAll(opened)) {
        if (avformat_find_stream_info(opened, nullptr) < 0)
            return nullptr;
    }
    context->video = firstVideo(opened);
    return std::unique_ptr<FFmpegClipMedia>(new FFmpegClipMedia(std::move(context)));
}

double FFmpegClipMedia::duration() const
{
    const AVFormatContext *format = m_context->format.get();
    return format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
}

std::optional<ClipMedia::VideoFacts> FFmpegClipMedia::video() const
{
    const AVStream *stream = m_context->video;
    if (!stream)
        return std::nullopt;
    VideoFacts facts;
    const AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate
                                                                                            : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        facts.rate = av_q2d(rate);
    facts.size = QSize(stream->codecpar->width, stream->codecpar->height);
    const std::uint32_t tag = stream->codecpar->codec_tag;
    if (FFmpegParts::isQuickTimeFamily(m_context->format.get()) && tag)
        facts.code = (tag & 0xff) << 24 | (tag >> 8 & 0xff) << 16 | (tag >> 16 & 0xff) << 8 | tag >> 24;
    else
        facts.code = usualCode(stream->codecpar);
    facts.codecName = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
    return facts;
}

std::optional<ClipMedia::TimecodeSample> FFmpegClipMedia::timecodeSample()
{
    AVFormatContext *format = m_context->format.get();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream *stream = format->streams[i];
        const AVCodecParameters *codec = stream->codecpar;
        if (codec->codec_tag != MKTAG('t', 'm', 'c', 'd'))
            continue;
        // The sample description after its reference index: reserved (4), flags (4),
        // time scale (4), frame duration (4), frames per second (1).
        if (codec->extradata_size < 17)
            return std::nullopt;
        TimecodeSample sample;
        sample.dropFrame = AV_RB32(codec->extradata + 4) & 1;
        sample.quanta = codec->extradata[16];
        // A camera's timecode track holds one sample; reading at most eight keeps a
        // damaged index from walking the whole file.
        const int count = std::min(avformat_index_get_entries_count(stream), 8);
        for (int entry = 0; entry < count; ++entry) {
            const AVIndexEntry *found = avformat_index_get_entry(stream, entry);
            if (!found || found->size < 4)
                continue;
            uint8_t bytes[4];
            if (avio_seek(format->pb, found->pos, SEEK_SET) < 0 || avio_read(format->pb, bytes, 4) != 4)
                return std::nullopt;
            // The picture reader starts from a seek of its own, so moving here is harmless.
            m_context->decoding = false;
            sample.frame = std::int32_t(AV_RB32(bytes));
            return sample;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> FFmpegClipMedia::tag(const char *key) const
{
    const AVFormatContext *format = m_context->format.get();
    if (const AVDictionaryEntry *entry = av_dict_get(format->metadata, key, nullptr, 0))
        return QString::fromUtf8(entry->value);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (const AVDictionaryEntry *entry = av_dict_get(format->streams[i]->metadata, key, nullptr, 0))
            return QString::fromUtf8(entry->value);
    }
    return std::nullopt;
}

FramePointer FFmpegClipMedia::Context::decodeNext()
{
    FramePointer frame(av_frame_alloc());
    while (frame) {
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received == 0)
            return frame;
        if (received != AVERROR(EAGAIN) || drained)
            return nullptr;
        if (av_read_frame(format.get(), packet.get()) < 0) {
            drained = true;
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index == video->index)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
    }
    return nullptr;
}

std::optional<ClipMedia::Frame> FFmpegClipMedia::frame(double seconds, QSize bound)
{
    Context &context = *m_context;
    if (!context.video || !std::isfinite(seconds) || !context.openDecoder())
        return std::nullopt;
    const double base = av_q2d(context.video->time_base);
    // A tenth of a millisecond of slack keeps a frame's own start, computed in floating
    // point, from landing just before it.
    const int64_t target = context.startTime() + int64_t(std::floor((std::max(0.0, seconds) + 1e-4) / base));
    const int64_t reached = context.ahead ? Context::timeOf(context.ahead.get())
                                          : context.shown ? Context::timeOf(context.shown.get()) : target;
    if (context.nearerBySeeking(target, reached))
        context.seek(target);
    while (true) {
        FramePointer next = context.ahead ? std::move(context.ahead) : context.decodeNext();
        if (!next)
            break;
        if (context.shown && Context::timeOf(next.get()) > target) {
            context.ahead = std::move(next);
            break;
        }
        context.shown = std::move(next);
    }
    if (!context.shown)
        return std::nullopt;
    const QImage image = pictureOf(context.shown.get(), bound, clockwiseTurn(context.video));
    if (image.isNull())
        return std::nullopt;
    return Frame{image, double(Context::timeOf(context.shown.get()) - context.startTime()) * base};
}

// The module's entry point for ClipMedia::open: the caller owns the clip it gets.
extern "C" ClipMedia *korveloOpenClipMedia(const QString &path)
{
    return FFmpegClipMedia::open(path).release();
}
