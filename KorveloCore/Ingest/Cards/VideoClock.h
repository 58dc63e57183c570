#pragma once

#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The camera clock filmed in a card's clips: a videographer films the live QR clock at the
// start or end of a clip, and the frames that show it give the camera's offset and, when
// they lie far enough apart, its drift.
//
// Every call decodes frames and blocks its thread for a long time: never the main thread.
// Nothing is shared between calls.
namespace VideoClock {

// The clock of one card. Stored in roll records, so the JSON names never change.
struct Result
{
    double offset = 0;   // seconds to add to this camera's time for the true time
    QDateTime at;        // the camera time of the first frame that gave a reading, in the earliest clip
    QString clip;        // the file name of that clip
    int frames = 0;      // the frames that gave a reading, over the clips that gave an offset
    // How much the offset grows per hour of camera time; none over less than half an hour.
    std::optional<double> driftPerHour;

    QJsonObject toJson() const;
    // None when a required member is missing or of the wrong type.
    static std::optional<Result> fromJson(const QJsonObject &json);
    friend bool operator==(const Result &, const Result &) = default;
};

// A clip of the card and its facts.
struct Clip
{
    QString path;
    VideoProject::ClipInfo info;
};

// When the clip started by the camera's clock: its recording time, refined to the frame by
// a timecode that runs as time of day (within two seconds of it); none without a recording
// time.
std::optional<QDateTime> clipStart(const VideoProject::ClipInfo &info);

// The clock readings of one clip, each with the camera time of its frame (`start` plus the
// frame's time), in the order found. The first and last `window` seconds are probed once a
// second; around a probe that sees the clock every frame within a second and a half is read.
// Stops at 60 readings.
QList<ClockSync::Shot> readings(const QString &path, const QDateTime &start, double window);

// The clips a card's search looks at: the first two and the last two of more than four.
QList<Clip> searched(const QList<Clip> &clips);

// The card's clock from the clips searched; none when no clip gives an offset.
std::optional<Result> find(const QList<Clip> &clips);

} // namespace VideoClock
