#pragma once

#include "KorveloCore/Ingest/Cards/ClipMedia.h"

// ClipMedia's reading through FFmpeg, inside the media module.
class FFmpegClipMedia final : public ClipMedia
{
public:
    // None when FFmpeg can't make sense of the file. Reads headers only.
    static std::unique_ptr<FFmpegClipMedia> open(const QString &path);
    ~FFmpegClipMedia() override;

    double duration() const override;
    std::optional<VideoFacts> video() const override;
    std::optional<TimecodeSample> timecodeSample() override;
    std::optional<QString> tag(const char *key) const override;
    std::optional<Frame> frame(double seconds, QSize bound) override;

private:
    struct Context;
    explicit FFmpegClipMedia(std::unique_ptr<Context> context);
    std::unique_ptr<Context> m_context;
};
