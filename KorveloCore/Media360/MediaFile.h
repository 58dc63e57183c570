#pragma once

#include "KorveloCore/Media360/YuvPlanes.h"

#include <QByteArray>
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
// The reading itself lives in the media module (LazyModule), loaded on the first open.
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
    // Inline, so the module's files need nothing of the program's.
    virtual ~MediaFile() = default;
    MediaFile(const MediaFile &) = delete;
    MediaFile &operator=(const MediaFile &) = delete;

    // The video tracks in file order.
    virtual const QList<VideoTrack> &videoTracks() const = 0;
    // Whether the file has a sound track.
    virtual bool hasAudio() const = 0;
    // The whole recording's length in seconds, its longest track's; 0 when unknown.
    virtual double duration() const = 0;
    // The file's own metadata items (key, value), in the order FFmpeg lists them.
    virtual QList<std::pair<QString, QString>> metadata() const = 0;
    // The picture the container holds as the file's cover (an MPEG-4 "covr" item, a
    // Matroska attachment of a picture), its file's bytes as stored: JPEG or PNG for the
    // most part. Read with the headers, so asking costs no reading; empty when there is none.
    virtual QByteArray cover() const = 0;
    // The picture of a video track at a time in seconds from the track's start, as 8-bit
    // RGBA at its natural size, or shrunk to fit inside `fitInside` when that is given and
    // smaller; null when the track or the picture can't be had.
    virtual QImage frame(qsizetype track, double seconds, Seek seek, QSize fitInside = QSize()) = 0;

    // How forward reading hands pictures over: always as 8-bit RGBA, or as the decoder's
    // own planes where they are 8-bit 4:2:0 and need no shrinking, for a viewer that
    // converts them itself (RGBA for the others).
    enum class Pixels { rgba, yuvWhereDecoded };

    // A picture read in the file's own order, with its video track and its time in seconds
    // from that track's start: in `image` or in `planes`, the other one null.
    struct Picture
    {
        qsizetype track = 0;
        QImage image; // 8-bit RGBA
        YuvPlanes planes;
        double seconds = 0;
    };
    // Reading forward, as a player does: the next picture of any of `tracks`, in the order
    // the file holds them, shrunk to fit inside `fitInside` when that is given and smaller;
    // none at the end, or where the rest can't be read. Starts at the beginning; frame()
    // moves the reading position, so a file is read one way or the other.
    virtual std::optional<Picture> nextPicture(const QList<qsizetype> &tracks, QSize fitInside = QSize(), Pixels pixels = Pixels::rgba) = 0;
    // Moves forward reading to the key frame at or before `seconds`; the pictures before
    // `seconds` still come back, so a caller finds the one shown at that time.
    virtual void rewind(double seconds) = 0;

    // Sound as forward reading gives it: 32-bit float samples, channels interleaved.
    struct SoundFormat
    {
        int rate = 0; // samples a second
        int channels = 0;
        bool operator==(const SoundFormat &) const = default;
    };
    struct Sound
    {
        double seconds = 0; // the first sample's time from the sound track's start
        QByteArray samples;
    };
    // What forward reading gives of the file's first sound track once asked for: its own
    // rate, at most two channels (more are mixed down); none when the file has no sound
    // FFmpeg decodes.
    virtual std::optional<SoundFormat> soundFormat() const = 0;
    // From now on nextPicture() also decodes the first sound track, and keeps the sound it
    // passes for takeSound(); rewind() drops what was kept.
    virtual void readSound() = 0;
    // The sound decoded since the last call, in time order.
    virtual QList<Sound> takeSound() = 0;

protected:
    MediaFile() = default;
};
