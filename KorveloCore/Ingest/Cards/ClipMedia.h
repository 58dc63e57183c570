#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

// A camera clip opened through FFmpeg for what the video ingest reads of it: the facts in
// its headers, the first sample of its timecode track, and pictures decoded forward one
// after another, as a clock search reads them. The calls block while FFmpeg reads, so
// callers stay off the main thread; one object serves one thread at a time. The reading
// itself lives in the media module (LazyModule), loaded on the first open.
class ClipMedia
{
public:
    // What the first video stream's headers say.
    struct VideoFacts
    {
        double rate = 0; // nominal frames per second; 0 when unknown
        QSize size;      // as coded
        // The codec as a four-character code, first character most significant: the
        // sample entry's own in QuickTime and MPEG-4 files, else the usual code of
        // FFmpeg's codec (none when there is no usual one).
        std::optional<std::uint32_t> code;
        QString codecName; // FFmpeg's short name of the codec
    };

    // The first usable sample of a timecode track, with its sample description.
    struct TimecodeSample
    {
        std::int32_t frame = 0; // the frame count the sample holds
        int quanta = 0;         // timecode frames per second
        bool dropFrame = false;
    };

    // A decoded picture and its own time in seconds from the clip's start.
    struct Frame
    {
        QImage image;
        double seconds = 0;
    };

    // None when FFmpeg can't make sense of the file. Reads headers only.
    static std::unique_ptr<ClipMedia> open(const QString &path);
    // Inline, so the module's files need nothing of the program's.
    virtual ~ClipMedia() = default;
    ClipMedia(const ClipMedia &) = delete;
    ClipMedia &operator=(const ClipMedia &) = delete;

    // The container's duration in seconds; 0 when it gives none.
    virtual double duration() const = 0;
    virtual std::optional<VideoFacts> video() const = 0;
    virtual std::optional<TimecodeSample> timecodeSample() = 0;
    // The first value of a metadata key: the file's own, then its streams' in order.
    virtual std::optional<QString> tag(const char *key) const = 0;

    // The picture shown at `seconds` (the last frame that starts at or before it), turned
    // as the clip asks to be shown and scaled down to fit `bound`. Later times are decoded
    // forward from the last one asked; earlier or distant ones seek to a key frame first.
    virtual std::optional<Frame> frame(double seconds, QSize bound) = 0;

protected:
    ClipMedia() = default;
};
