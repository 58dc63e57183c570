#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

// Camera clocks: the QR clock every camera of a shoot photographs, read back from the
// photos and turned into each camera's offset. An offset is the seconds to add to a
// camera's wall-clock time to get the true wall-clock time: positive when the camera is
// behind ("slow"), negative when it is ahead ("fast").
//
// The clock text is "KVCLOCK:" and the milliseconds since 1970 (UTC), or "KVCLOCKS:" and
// the whole seconds, then ":" and the drawing computer's offset from UTC in seconds. Stored
// photos carry it, so its form never changes.
//
// Thread: any; nothing is shared (search blocks its caller while its own workers run).
namespace ClockSync {

// One decoded clock text.
struct Reading
{
    QDateTime time; // the instant the clock showed
    bool wholeSecond = false;
    std::optional<qint64> utcOffset; // seconds east of Greenwich, when the text had one

    friend bool operator==(const Reading &, const Reading &) = default;
};

// A clock shot: a reading and the capture time of the photo that showed it.
struct Shot
{
    Reading clock;
    QDateTime camera;
};

// A photo to look at, with the capture time its camera recorded (made from the camera's
// wall clock in the zone later handed to offset()).
struct Photo
{
    QString path;
    QDateTime camera;
};

using Photos = QMap<QString, QList<Photo>>; // camera key → its photos
using Shots = QMap<QString, QList<Shot>>;   // camera key → at most three clock shots

// The clock text for `instant`: milliseconds when `hundredths`, else the whole second at or
// below it, with `zone`'s offset at that instant.
QString payload(const QDateTime &instant, bool hundredths, const QTimeZone &zone);
// The reading a text carries, or none when it is not a clock text.
std::optional<Reading> parse(const QString &text);

// The QR code (level M) of the clock text for `instant` in the system's zone, as it is now,
// every module a sharp square as many pixels wide as fit in `pixels`; null when no code
// can be made.
QImage qrImage(const QDateTime &instant, bool hundredths, int pixels);
// The first clock reading among the QR codes in the picture; codes of other texts are
// passed over.
std::optional<Reading> readClock(const QImage &picture);
// The same from the photo's picture at 1600 pixels; none when it gives no picture.
std::optional<Reading> readClock(const QString &path);

// A photo a search examines: `end` when it is among the first or last 40 of its camera.
struct Look
{
    QString key;
    Photo photo;
    bool end = false;
};
// The order a search examines the photos in: each camera's last 40 newest first, then its
// first 40, then the rest in time order (unless `endsOnly`), the cameras in key order
// taking turns, one photo each.
QList<Look> searchOrder(const Photos &photos, bool endsOnly);

// The photos of each camera examined for clock shots on `threads` threads: the last and
// first 40 of each camera's run first (only those with `endsOnly`), every camera in turn,
// a camera's middle photos only while it has no clock shot and none once it has three.
// `isCancelled` is asked before every photo and `progress` told every 20 photos and at
// the end, both from the workers. Blocks until every photo is done or skipped; gives the
// cameras with at least one clock shot.
Shots search(const Photos &photos, bool endsOnly, int threads, const std::function<bool()> &isCancelled,
             const std::function<void(int done, int total)> &progress);

// The camera's offset from its clock shots, its capture times read on `zone`'s wall
// clock: the median of the precise readings when there are any, else the middle of what
// the whole-second readings agree on. None for no shot.
std::optional<double> offset(const QList<Shot> &shots, const QTimeZone &zone);

// The camera time moved by `seconds` on `zone`'s wall clock, so that its wall-clock reading
// moves by exactly that much, also across a daylight-saving change.
QDateTime shift(const QDateTime &camera, double seconds, const QTimeZone &zone);

// "right" below 0.05 s either way, "under a second out" below half a second, otherwise the
// size from years down to seconds with the larger units only ("1 day 1 h", never minutes
// beside days) and "slow" or "fast": "1 min 30 s fast". A month is 30 days, a year 365.
QString describe(double offset);

} // namespace ClockSync
