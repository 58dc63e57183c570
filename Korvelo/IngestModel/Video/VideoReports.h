#pragma once

#include "KorveloCore/Ingest/Settings/SourcePlan.h"
#include "KorveloCore/Ingest/Cards/VideoClock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The documents an editor and a client need once video clips are copied, on the primary
// and the backup: for every roll its media hash list in the roll folder, its copy report
// and its record beside the reports; for every shooting day its sync timeline, each camera
// on its own lane at its clips' true times.
//
// Only copies that lie verified in place are vouched for, and a roll reported again keeps
// what its folder already held: the earlier files still there that this run did not copy
// stay in its hash list, report and record.
//
// Thread: any but the main one (clips and filmed clocks are read here, for a long time).
// Nothing is shared between calls; no failure is reported, `written` tells what exists.
namespace VideoReports {

// One reported roll.
struct Roll
{
    QString folder; // below the destination: Video/day/videographer/camera/roll
    QString roll;
    QString day;
    QString who;
    QString camera;
    int clips = 0;      // clips whose facts could be read
    double seconds = 0; // their length
    int files = 0;      // files this run copied into the roll
    qint64 bytes = 0;   // their size
    std::optional<VideoClock::Result> clock;
    QString report;                  // the report on the primary, written or not
    std::optional<QString> timeline; // the day's timeline on the primary, when there is one
    std::optional<QString> source;   // the card or folder the roll's files came from
};

struct Output
{
    QList<Roll> rolls;   // by folder
    QStringList written; // every hash list, report and timeline written, in order
};

// `hashes` holds the XXH64 of each copied file by its planned name; only those are
// reported. `started` is when the ingest began.
Output write(const QList<SourcePlan> &plans, const QHash<QString, quint64> &hashes, const QString &primary,
             const std::optional<QString> &backup, const QDateTime &started);

// When a clip that began at `start` by its camera began by the true clock: the camera's
// offset and drift applied on the local wall clock, so a change of summer time between
// the two keeps the wall-clock difference the offset.
QDateTime trueStart(const VideoClock::Result &clock, const QDateTime &start);

// The report's "Camera clock" line of a roll whose clips filmed `clock`.
QString clockSentence(const VideoClock::Result &clock);

} // namespace VideoReports
