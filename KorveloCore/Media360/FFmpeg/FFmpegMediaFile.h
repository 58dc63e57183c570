#pragma once

#include "KorveloCore/Media360/MediaFile.h"

struct AVPacket;

// MediaFile's reading through FFmpeg, inside the media module.
class FFmpegMediaFile final : public MediaFile
{
public:
    // None when FFmpeg can't make sense of the file; `asMpeg4` reads it as MPEG-4 whatever
    // its contents suggest.
    static std::unique_ptr<FFmpegMediaFile> open(const QString &path, bool asMpeg4);
    ~FFmpegMediaFile() override;

    const QList<VideoTrack> &videoTracks() const override;
    bool hasAudio() const override;
    double duration() const override;
    QList<std::pair<QString, QString>> metadata() const override;
    QByteArray cover() const override;
    QImage frame(qsizetype track, double seconds, Seek seek, QSize fitInside = QSize()) override;
    std::optional<Picture> nextPicture(const QList<qsizetype> &tracks, QSize fitInside = QSize(), Pixels pixels = Pixels::rgba) override;
    void rewind(double seconds) override;
    std::optional<SoundFormat> soundFormat() const override;
    void readSound() override;
    QList<Sound> takeSound() override;

private:
    struct Context;
    struct Reading;
    struct Listening;
    explicit FFmpegMediaFile(std::unique_ptr<Context> context);
    void startListening();
    // Decodes a packet of the sound track (null: the end) into the sound kept.
    void hear(const AVPacket *packet);
    std::unique_ptr<Context> m_context;
};
