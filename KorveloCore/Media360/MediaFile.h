#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>
#include <utility>

// A video file opened through FFmpeg: the one way every reader of camera recordings and
// the 360-degree viewer reach a file's tracks and pictures. The calls block while FFmpeg
// reads, so callers stay off the main thread. One object serves one thread at a time.
class MediaFile
{
public:
    struct VideoTrack
    {
        QSize naturalSize; // as coded, before the display matrix turns it
        // The container's display matrix in its own row-vector form (the identity when
        // the file has none).
        QTransform displayMatrix;
        double duration = 0;         // seconds; 0 when unknown
        double minFrameDuration = 0; // seconds, one over the base frame rate; 0 when unknown

        // The display matrix's turn without its offset when it is made of quarter turns
        // and mirroring, the only turns a camera writes; the identity for any other, which
        // only a damaged file holds.
        QTransform upright() const;
    };

    // Exact decodes up to the frame shown at the time asked; the nearest key frame is the
    // one at or before that time, and is quicker to reach.
    enum class Seek { exact, nearestKeyFrame };

    // The file opened and its tracks read; null when FFmpeg can't make sense of it.
    // 360-degree recordings (.insv, .lrv, .osv, .360) are read as MPEG-4 whatever their
    // contents suggest.
    static std::unique_ptr<MediaFile> open(const QString &path);
    ~MediaFile();
    MediaFile(const MediaFile &) = delete;
    MediaFile &operator=(const MediaFile &) = delete;

    // The video tracks in file order.
    const QList<VideoTrack> &videoTracks() const;
    // Whether the file has a sound track.
    bool hasAudio() const;
    // The whole recording's length in seconds, its longest track's; 0 when unknown.
    double duration() const;
    // The file's own metadata items (key, value), in the order FFmpeg lists them.
    QList<std::pair<QString, QString>> metadata() const;
    // The picture of a video track at a time in seconds from the track's start, as 8-bit
    // RGBA at its natural size, or shrunk to fit inside `fitInside` when that is given and
    // smaller; null when the track or the picture can't be had.
    QImage frame(qsizetype track, double seconds, Seek seek, QSize fitInside = QSize());

    // A picture read in the file's own order, with its video track and its time in seconds
    // from that track's start.
    struct Picture
    {
        qsizetype track = 0;
        QImage image; // 8-bit RGBA
        double seconds = 0;
    };
    // Reading forward, as a player does: the next picture of any of `tracks`, in the order
    // the file holds them, shrunk to fit inside `fitInside` when that is given and smaller;
    // none at the end, or where the rest can't be read. Starts at the beginning; frame()
    // moves the reading position, so a file is read one way or the other.
    std::optional<Picture> nextPicture(const QList<qsizetype> &tracks, QSize fitInside = QSize());
    // Moves forward reading to the key frame at or before `seconds`; the pictures before
    // `seconds` still come back, so a caller finds the one shown at that time.
    void rewind(double seconds);

private:
    struct Context;
    struct Reading;
    explicit MediaFile(std::unique_ptr<Context> context);
    std::unique_ptr<Context> m_context;
};
