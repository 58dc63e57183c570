#include "KorveloCore/Media360/FFmpeg/FFmpegMediaFile.h"

#include "KorveloCore/Media360/FFmpeg/FFmpegParts.h"
#include "KorveloCore/Support/PixelBudget.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <cmath>
#include <map>

namespace {

void checkOffMainThread()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread());
}

QTransform displayMatrix(const AVStream *stream)
{
    size_t size = 0;
    const auto *matrix = reinterpret_cast<const int32_t *>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!matrix || size < 9 * sizeof(int32_t))
        return {};
    // a, b, c, d, x, y are 16.16 fixed point; the last column 2.30.
    const auto fixed = [&](int i) { return matrix[i] / double(1 << ((i % 3 == 2) ? 30 : 16)); };
    return QTransform(fixed(0), fixed(1), fixed(2), fixed(3), fixed(4), fixed(5), fixed(6), fixed(7), fixed(8));
}

double durationOf(const AVFormatContext *format, const AVStream *stream)
{
    if (stream->duration > 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    return format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
}

// How a decoder serves: one picture, possibly shrunk far, or playback of every frame.
enum class Decoding { onePicture, playback };

// The sheet makes several posters at once, so each takes a few threads, not every core.
constexpr int onePictureThreads = 4;

// How many times, up to `most`, a picture can be halved and still cover what fits inside
// `bounds`, so that the last shrink still averages every pixel.
int halvingsCovering(QSize picture, QSize bounds, int most)
{
    const QSize wanted = picture.scaled(bounds, Qt::KeepAspectRatio);
    int halvings = 0;
    while (halvings < most && (picture.width() >> (halvings + 1)) >= wanted.width() && (picture.height() >> (halvings + 1)) >= wanted.height())
        ++halvings;
    return halvings;
}

// Spares a decoder the work a picture shrunk to fit inside `fitInside` won't show, and
// shares out what an HEVC encoder split: a key frame coded in rows that follow one another
// (wavefronts, x265's default) or in tiles decodes its parts side by side on slice
// threads, in two thirds of the time of one thread. Not H.264: a key frame of one slice,
// as x264 writes them, has nothing to share, and the threads showed no gain there. Never
// frame threads: a single picture gains nothing from them.
void tuneForOnePicture(AVCodecContext *decoder, const AVCodec *codec, QSize picture, QSize fitInside)
{
    if (codec->id == AV_CODEC_ID_HEVC) {
        decoder->thread_type = FF_THREAD_SLICE;
        decoder->thread_count = onePictureThreads;
    }
    // Codecs built on the DCT (Motion JPEG, MPEG-2, MPEG-4 Part 2) can decode straight to a
    // half, a quarter or an eighth of the picture, skipping most of the work for pixels the
    // shrink would average away; H.264 and HEVC can't.
    decoder->lowres = halvingsCovering(picture, fitInside, codec->max_lowres);
    // Deblocking smooths block edges that a picture shrunk four times or more no longer
    // shows, and costs a good part of the decode.
    if (fitInside.width() * 4 <= picture.width() && fitInside.height() * 4 <= picture.height())
        decoder->skip_loop_filter = AVDISCARD_ALL;
}

// A decoder for a stream, or null when its codec is missing or its picture is implausible:
// a damaged or crafted file may declare a picture no camera makes, refused before the
// decoder allocates for it.
FFmpegParts::CodecPointer decoderFor(AVFormatContext *format, const AVStream *stream, Decoding use, QSize fitInside)
{
    const qint64 width = stream->codecpar->width;
    const qint64 height = stream->codecpar->height;
    if (!PixelBudget::isPlausible(width, height, format->pb ? avio_size(format->pb) : 0) || !PixelBudget::fitsDecode(width, height, 4))
        return {};
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    FFmpegParts::CodecPointer decoder(avcodec_alloc_context3(codec));
    if (!codec || !decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return {};
    if (use == Decoding::playback) {
        // Playback decodes every frame of large pictures: the codec's own threads keep up.
        decoder->thread_count = 0;
    } else if (fitInside.isValid()) {
        tuneForOnePicture(decoder.get(), codec, QSize(int(width), int(height)), fitInside);
    }
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};
    return decoder;
}

} // namespace

// The first sound track decoded along with the pictures, turned into the sound format.
struct FFmpegMediaFile::Listening
{
    FFmpegParts::CodecPointer decoder;
    // Made for the first frame's own layout, format and rate, which a codec may only learn
    // from the stream itself.
    FFmpegParts::ResamplerPointer resampler;
    QList<Sound> sound;
};

// Forward reading: one decoder a track asked for, and the pictures they have ready.
struct FFmpegMediaFile::Reading
{
    std::map<int, FFmpegParts::CodecPointer> decoders; // by stream index
    FFmpegParts::PacketPointer packet{av_packet_alloc()};
    FFmpegParts::FramePointer decoded{av_frame_alloc()};
    QList<Picture> ready;
    std::unique_ptr<Listening> listening; // while sound is read
    bool ended = false;
};

struct FFmpegMediaFile::Context
{
    FFmpegParts::FormatPointer format;
    QList<int> streams; // the stream index of each video track
    QList<VideoTrack> tracks;
    bool audio = false;
    int soundStream = -1; // the first sound track's stream index
    std::optional<SoundFormat> soundFormat;
    bool soundWanted = false;
    std::unique_ptr<Reading> reading;
};

namespace {

// Above any rate a camera records: a damaged or crafted file may declare one that would
// make the sound kept for a moment take gigabytes.
constexpr int highestSoundRate = 384000;

// What the first sound track gives once decoded, when FFmpeg has a decoder for it.
std::optional<MediaFile::SoundFormat> soundFormatOf(const AVStream *stream)
{
    const AVCodecParameters *codec = stream->codecpar;
    if (!avcodec_find_decoder(codec->codec_id) || codec->sample_rate <= 0 || codec->sample_rate > highestSoundRate
        || codec->ch_layout.nb_channels <= 0)
        return std::nullopt;
    return MediaFile::SoundFormat{codec->sample_rate, std::min(codec->ch_layout.nb_channels, 2)};
}

FFmpegParts::CodecPointer soundDecoderFor(const AVStream *stream)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    FFmpegParts::CodecPointer decoder(avcodec_alloc_context3(codec));
    if (!codec || !decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};
    return decoder;
}

// A resampler from the frame's sound to `format`, or null when FFmpeg can't make one.
FFmpegParts::ResamplerPointer resamplerFor(const AVFrame *frame, const MediaFile::SoundFormat &format)
{
    AVChannelLayout from{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&from, frame->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&from, &frame->ch_layout) < 0)
        return {};
    AVChannelLayout to{};
    av_channel_layout_default(&to, format.channels);
    SwrContext *made = nullptr;
    const int result = swr_alloc_set_opts2(&made, &to, AV_SAMPLE_FMT_FLT, format.rate, &from, AVSampleFormat(frame->format),
                                           frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&from);
    av_channel_layout_uninit(&to);
    FFmpegParts::ResamplerPointer resampler(made);
    if (result < 0 || swr_init(resampler.get()) < 0)
        return {};
    return resampler;
}

} // namespace

FFmpegMediaFile::FFmpegMediaFile(std::unique_ptr<Context> context)
    : m_context(std::move(context))
{
}

FFmpegMediaFile::~FFmpegMediaFile() = default;

std::unique_ptr<FFmpegMediaFile> FFmpegMediaFile::open(const QString &path, bool asMpeg4)
{
    checkOffMainThread();
    FFmpegParts::routeLog();
    const AVInputFormat *forced = asMpeg4 ? av_find_input_format("mp4") : nullptr;
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, QFile::encodeName(path).constData(), forced, nullptr) < 0)
        return nullptr;
    auto context = std::make_unique<Context>();
    context->format.reset(opened);
    if (!FFmpegParts::headersTellAll(opened) && avformat_find_stream_info(opened, nullptr) < 0)
        return nullptr;
    for (unsigned i = 0; i < opened->nb_streams; ++i) {
        const AVStream *stream = opened->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !context->audio) {
            context->audio = true;
            context->soundStream = int(i);
            context->soundFormat = soundFormatOf(stream);
        }
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        VideoTrack track;
        track.naturalSize = QSize(stream->codecpar->width, stream->codecpar->height);
        track.displayMatrix = displayMatrix(stream);
        track.duration = durationOf(opened, stream);
        if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0)
            track.minFrameDuration = av_q2d(av_inv_q(stream->r_frame_rate));
        context->streams.append(int(i));
        context->tracks.append(track);
    }
    return std::unique_ptr<FFmpegMediaFile>(new FFmpegMediaFile(std::move(context)));
}

const QList<MediaFile::VideoTrack> &FFmpegMediaFile::videoTracks() const
{
    return m_context->tracks;
}

bool FFmpegMediaFile::hasAudio() const
{
    return m_context->audio;
}

double FFmpegMediaFile::duration() const
{
    const AVFormatContext *format = m_context->format.get();
    return format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
}

QList<std::pair<QString, QString>> FFmpegMediaFile::metadata() const
{
    QList<std::pair<QString, QString>> items;
    const AVDictionaryEntry *entry = nullptr;
    while ((entry = av_dict_get(m_context->format->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
        items.append({QString::fromUtf8(entry->key), QString::fromUtf8(entry->value)});
    return items;
}

QByteArray FFmpegMediaFile::cover() const
{
    const AVFormatContext *format = m_context->format.get();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVPacket &picture = format->streams[i]->attached_pic;
        if ((format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) && picture.data && picture.size > 0)
            return QByteArray(reinterpret_cast<const char *>(picture.data), picture.size);
    }
    return {};
}

QImage FFmpegMediaFile::frame(qsizetype track, double seconds, Seek seek, QSize fitInside)
{
    checkOffMainThread();
    if (track < 0 || track >= m_context->streams.size() || !std::isfinite(seconds))
        return {};
    m_context->reading.reset();
    AVFormatContext *format = m_context->format.get();
    AVStream *stream = format->streams[m_context->streams.at(track)];
    FFmpegParts::CodecPointer decoder = decoderFor(format, stream, Decoding::onePicture, fitInside);
    if (!decoder)
        return {};

    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const int64_t target = start + int64_t(std::llround(std::max(0.0, seconds) / av_q2d(stream->time_base)));
    if (av_seek_frame(format, stream->index, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format, stream->index, start, AVSEEK_FLAG_BACKWARD);

    FFmpegParts::PacketPointer packet(av_packet_alloc());
    FFmpegParts::FramePointer decoded(av_frame_alloc());
    FFmpegParts::FramePointer shown; // the latest frame at or before the target
    // Takes the frames the decoder has ready; true once the answer is known.
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), decoded.get()) == 0) {
            const int64_t time = decoded->best_effort_timestamp;
            if (seek == Seek::nearestKeyFrame || !shown || time == AV_NOPTS_VALUE || time <= target)
                shown.reset(av_frame_clone(decoded.get()));
            const bool later = time != AV_NOPTS_VALUE && time >= target;
            av_frame_unref(decoded.get());
            if (seek == Seek::nearestKeyFrame || later)
                return true;
        }
        return false;
    };
    bool done = false;
    bool keyFrameSent = false;
    while (!done && !keyFrameSent && av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == stream->index && avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
            // A key frame decodes on its own: ending the stream here hands it out at once,
            // where the codec would otherwise read on and decode the frames it reorders.
            keyFrameSent = seek == Seek::nearestKeyFrame && (packet->flags & AV_PKT_FLAG_KEY);
            done = !keyFrameSent && drain();
        }
        av_packet_unref(packet.get());
    }
    if (!done && avcodec_send_packet(decoder.get(), nullptr) >= 0)
        drain();
    return shown ? FFmpegParts::picture(shown.get(), fitInside) : QImage();
}

namespace {

// Whether the frame needs no shrinking to fit inside `bounds`; any does without bounds.
bool fitsInside(const AVFrame *frame, QSize bounds)
{
    return !bounds.isValid() || (frame->width <= bounds.width() && frame->height <= bounds.height());
}

double secondsOf(const AVStream *stream, int64_t time)
{
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    return time == AV_NOPTS_VALUE ? 0 : double(time - start) * av_q2d(stream->time_base);
}

} // namespace

std::optional<MediaFile::Picture> FFmpegMediaFile::nextPicture(const QList<qsizetype> &tracks, QSize fitInside, Pixels pixels)
{
    checkOffMainThread();
    AVFormatContext *format = m_context->format.get();
    if (!m_context->reading)
        m_context->reading = std::make_unique<Reading>();
    Reading &reading = *m_context->reading;
    QHash<int, qsizetype> trackOfStream;
    for (const qsizetype track : tracks) {
        if (track < 0 || track >= m_context->streams.size())
            continue;
        const int index = m_context->streams.at(track);
        trackOfStream.insert(index, track);
        if (!reading.decoders.contains(index))
            reading.decoders.emplace(index, decoderFor(format, format->streams[index], Decoding::playback, QSize()));
    }
    // Takes the pictures a decoder has ready.
    const auto drain = [&](int index, AVCodecContext *decoder) {
        while (avcodec_receive_frame(decoder, reading.decoded.get()) == 0) {
            Picture picture{trackOfStream.value(index), {}, {}, secondsOf(format->streams[index], reading.decoded->best_effort_timestamp)};
            if (pixels == Pixels::yuvWhereDecoded && fitsInside(reading.decoded.get(), fitInside))
                picture.planes = FFmpegParts::planes(reading.decoded.get());
            if (picture.planes.isNull())
                picture.image = FFmpegParts::picture(reading.decoded.get(), fitInside);
            av_frame_unref(reading.decoded.get());
            if (!picture.image.isNull() || !picture.planes.isNull())
                reading.ready.append(std::move(picture));
        }
    };
    if (m_context->soundWanted && !reading.listening)
        startListening();
    while (reading.ready.isEmpty() && !reading.ended) {
        if (av_read_frame(format, reading.packet.get()) < 0) {
            reading.ended = true;
            for (const auto &[index, decoder] : reading.decoders) {
                if (decoder && trackOfStream.contains(index) && avcodec_send_packet(decoder.get(), nullptr) >= 0)
                    drain(index, decoder.get());
            }
            hear(nullptr);
            break;
        }
        const int index = reading.packet->stream_index;
        if (index == m_context->soundStream) {
            hear(reading.packet.get());
            av_packet_unref(reading.packet.get());
            continue;
        }
        const auto found = trackOfStream.contains(index) ? reading.decoders.find(index) : reading.decoders.end();
        AVCodecContext *decoder = found != reading.decoders.end() ? found->second.get() : nullptr;
        if (decoder && avcodec_send_packet(decoder, reading.packet.get()) >= 0)
            drain(index, decoder);
        av_packet_unref(reading.packet.get());
    }
    if (reading.ready.isEmpty())
        return std::nullopt;
    return reading.ready.takeFirst();
}

void FFmpegMediaFile::rewind(double seconds)
{
    checkOffMainThread();
    AVFormatContext *format = m_context->format.get();
    if (!m_context->reading)
        m_context->reading = std::make_unique<Reading>();
    Reading &reading = *m_context->reading;
    reading.ready.clear();
    reading.ended = false;
    for (auto &[index, decoder] : reading.decoders) {
        if (decoder)
            avcodec_flush_buffers(decoder.get());
    }
    if (reading.listening) {
        if (reading.listening->decoder)
            avcodec_flush_buffers(reading.listening->decoder.get());
        // The resampler holds samples of the old position back; the next frame makes a new one.
        reading.listening->resampler.reset();
        reading.listening->sound.clear();
    }
    const int64_t target = int64_t(std::llround(std::max(0.0, std::isfinite(seconds) ? seconds : 0.0) * AV_TIME_BASE));
    if (avformat_seek_file(format, -1, INT64_MIN, target, target, 0) < 0)
        avformat_seek_file(format, -1, INT64_MIN, 0, 0, 0);
}

std::optional<MediaFile::SoundFormat> FFmpegMediaFile::soundFormat() const
{
    return m_context->soundFormat;
}

void FFmpegMediaFile::readSound()
{
    m_context->soundWanted = m_context->soundFormat.has_value();
}

QList<MediaFile::Sound> FFmpegMediaFile::takeSound()
{
    const Reading *reading = m_context->reading.get();
    return reading && reading->listening ? std::exchange(reading->listening->sound, {}) : QList<Sound>();
}

void FFmpegMediaFile::startListening()
{
    auto listening = std::make_unique<Listening>();
    listening->decoder = soundDecoderFor(m_context->format->streams[m_context->soundStream]);
    m_context->reading->listening = std::move(listening);
}

void FFmpegMediaFile::hear(const AVPacket *packet)
{
    Listening *listening = m_context->reading->listening.get();
    if (!listening || !listening->decoder || avcodec_send_packet(listening->decoder.get(), packet) < 0)
        return;
    const AVStream *stream = m_context->format->streams[m_context->soundStream];
    const SoundFormat format = *m_context->soundFormat;
    FFmpegParts::FramePointer frame(av_frame_alloc());
    while (avcodec_receive_frame(listening->decoder.get(), frame.get()) == 0) {
        if (!listening->resampler)
            listening->resampler = resamplerFor(frame.get(), format);
        SwrContext *resampler = listening->resampler.get();
        const int room = resampler ? swr_get_out_samples(resampler, frame->nb_samples) : 0;
        if (room > 0) {
            QByteArray samples(qsizetype(room) * format.channels * qsizetype(sizeof(float)), Qt::Uninitialized);
            auto *out = reinterpret_cast<uint8_t *>(samples.data());
            const int made = swr_convert(resampler, &out, room, const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
            if (made > 0) {
                samples.truncate(qsizetype(made) * format.channels * qsizetype(sizeof(float)));
                listening->sound.append({secondsOf(stream, frame->best_effort_timestamp), samples});
            }
        }
        av_frame_unref(frame.get());
    }
}

// The module's entry point for MediaFile::open: the caller owns the file it gets.
extern "C" MediaFile *korveloOpenMediaFile(const QString &path, bool asMpeg4)
{
    return FFmpegMediaFile::open(path, asMpeg4).release();
}
