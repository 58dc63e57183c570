#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

// What an ingest needs of the camera clocks: looking through photos for shots of the QR
// clock, and turning one camera's clock shots into the offset of its clock. The camera
// clocks install their implementation when the program starts; until one is installed no
// search is made and every camera keeps its own time.
class ClockSearch
{
public:
    // One decoded clock shot.
    struct Reading
    {
        QDateTime time;
        bool wholeSecond = false;
        std::optional<int> utcOffset; // seconds
    };
    // A photo to look at, with its capture date as the camera wrote it.
    struct Photo
    {
        QString url;
        QDateTime camera;
    };
    // A clock shot found, with the capture date of its photo.
    struct Found
    {
        Reading clock;
        QDateTime camera;
    };
    using Photos = QMap<QString, QList<Photo>>; // clock key → its photos
    using Results = QMap<QString, QList<Found>>;
    using Progress = std::function<void(int done, int total)>;

    virtual ~ClockSearch() = default;
    // Looks for clock shots on `threads` threads; with `endsOnly` only the first and last
    // 40 photos of each key in capture order. Asks `isCancelled` between photos (from any
    // of its threads). Gives the keys with at least one readable clock shot.
    virtual Results search(const Photos &photos, bool endsOnly, int threads, const std::function<bool()> &isCancelled,
                           const Progress &progress) const = 0;
    // The seconds to add to the camera's capture times, or none.
    virtual std::optional<double> offset(const QList<Found> &readings, const QTimeZone &zone) const = 0;

    // The installed implementation, or null. Any thread.
    static std::shared_ptr<const ClockSearch> installed();
    static void install(std::shared_ptr<const ClockSearch> search);
};
