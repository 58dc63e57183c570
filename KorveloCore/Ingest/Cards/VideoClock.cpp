/*
 * Works out how far a camera's clock is off, from frames of its clips that show a readable clock.
 * find() starts one thread for each clip that searched() picks; there entryOf() takes the clip's
 * start from clipStart(), collects shots with readings() and boils them down to one offset. The
 * searches share no state, and find() alone joins their entries into a Result. Within a clip,
 * sparse probes come first, and the costly reading of every frame follows only around a probe that
 * saw the clock.
 */
#include "KorveloCore/Ingest/Cards/VideoClock.h"

#include "KorveloCore/Ingest/Cards/ClipMedia.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <future>

namespace VideoClock {

namespace {

// Frames are read at the size the clock reader looks at photos.
constexpr QSize clockPicture(1600, 1600);
// Tested only after a whole stretch, so a list can end up longer: at 25 frames a second one
// stretch holds up to 76 frames.
constexpr int enoughReadings = 60;
// Around a probe that sees the clock, the stretch read frame by frame on either side.
constexpr double denseReach = 1.5;
constexpr double searchWindow = 20;
// Readings closer together than this say nothing of a clock's drift.
constexpr double driftSpan = 1800;

// The probe times: once a second over the first and last `window` seconds, or over the
// whole of a clip too short to have a middle.
QList<double> probeTimes(double duration, double window)
{
    // With a window of 20, a clip of 50 s is probed at 0 to 20 and 30 to 49. One of 30 s gets 0 to
    // 20 and 21 to 29: starting no earlier than window + 1 keeps the two runs from overlapping.
    QList<double> times;
    for (double second = 0; second <= std::min(duration, window); ++second)
        times.append(second);
    if (window < duration) {
        for (double second = std::max(window + 1, duration - window); second < duration; ++second)
            times.append(second);
    }
    return times;
}

// The search through one open clip. It keeps a reference to the media, which must outlive it, and
// remembers which frames have given a reading, so one object has to serve all probes of a clip.
class ClipSearch
{
public:
    ClipSearch(ClipMedia &media, const QDateTime &start, double duration)
        : m_media(media), m_start(start), m_duration(duration)
    {
        // Without a usable rate 25 is assumed. Rates below 1 count as 1, so a step is never longer
        // than a second.
        const std::optional<ClipMedia::VideoFacts> video = media.video();
        const double rate = video && video->rate > 0 ? video->rate : 25;
        m_step = 1 / std::max(rate, 1.0);
    }

    std::optional<ClockSync::Shot> read(double seconds)
    {
        // A probe may fall on the very end (second 20 of a clip of 20 s), so times stop a
        // millisecond short of it. The inner max keeps the upper bound from going below zero,
        // which std::clamp does not allow.
        const double clamped = std::clamp(seconds, 0.0, std::max(0.0, m_duration - 0.001));
        const std::optional<ClipMedia::Frame> frame = m_media.frame(clamped, clockPicture);
        if (!frame)
            return std::nullopt;
        const std::optional<ClockSync::Reading> clock = ClockSync::readClock(frame->image);
        if (!clock)
            return std::nullopt;
        // The camera time comes from the frame's own time, not the time asked for: a difference
        // between the two would go straight into the offset.
        return ClockSync::Shot{*clock, m_start.addMSecs(std::llround(frame->seconds * 1000))};
    }

    // Every frame within reach of the probe, each frame that has given a reading read once.
    void readAround(double probe, QList<ClockSync::Shot> &found)
    {
        const double first = std::max(0.0, probe - denseReach);
        const double last = std::min(m_duration, probe + denseReach);
        // Times are multiplied out from k rather than summed, so rounding errors don't pile up;
        // the small tolerance keeps a last frame that lands just past the end.
        for (qint64 k = 0;; ++k) {
            const double at = first + double(k) * m_step;
            if (at > last + 1e-9)
                break;
            // Stretches of neighbouring probes overlap: probe 2 covers 0.5 to 3.5 s, probe 3
            // covers 1.5 to 4.5 s. The frame number, 26 for 1.04 s at 25 frames a second,
            // recognises a frame already read.
            const qint64 frame = std::llround(at / m_step);
            if (m_readFrames.contains(frame))
                continue;
            if (std::optional<ClockSync::Shot> shot = read(at)) {
                found.append(*shot);
                // Marked only after a reading, so a frame that gave none is tried again when the
                // next stretch covers it.
                m_readFrames.insert(frame);
            }
        }
    }

private:
    ClipMedia &m_media;
    QDateTime m_start;
    double m_duration = 0;
    double m_step = 1;
    QSet<qint64> m_readFrames;
};

// What one clip adds to the result: its first shot's camera time, its offset in seconds and its
// number of readings.
struct Entry
{
    QString file;
    QDateTime at;
    double offset = 0;
    int frames = 0;
};

} // namespace

std::optional<QDateTime> clipStart(const VideoProject::ClipInfo &info)
{
    if (!info.recorded)
        return std::nullopt;
    const QDateTime recorded = *info.recorded;
    // Written as a negation so that a NaN rate is refused along with zero and negative ones,
    // before the rate divides the frame number below.
    if (!info.timecode || !(info.fps > 0))
        return recorded;
    static const QRegularExpression separators(QStringLiteral("[:;]"));
    QList<double> numbers;
    for (const QString &piece : info.timecode->split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const double number = piece.toDouble(&ok);
        if (ok)
            numbers.append(number);
    }
    if (numbers.size() != 4)
        return recorded;
    // Timecodes count whole nominal frames, so 29.97 divides as 30. "14:03:07:12" at 25 frames a
    // second gives 50587.48 s.
    const double timeOfDay = numbers[0] * 3600 + numbers[1] * 60 + numbers[2] + numbers[3] / std::round(info.fps);
    // The timecode is measured against the day in this computer's time zone. A recording time of
    // 14:03:07 lies 50587 s into it, 0.48 s from the example above, so the start becomes
    // 14:03:07.480.
    const QDateTime dayStart = recorded.toLocalTime().date().startOfDay();
    const double sinceDayStart = double(dayStart.msecsTo(recorded)) / 1000;
    // A timecode that is not the time of day (a run counter, a preset hour) says nothing
    // of when the clip began.
    if (!(std::abs(timeOfDay - sinceDayStart) < 2))
        return recorded;
    return dayStart.addMSecs(std::llround(timeOfDay * 1000));
}

QList<ClockSync::Shot> readings(const QString &path, const QDateTime &start, double window)
{
    const std::unique_ptr<ClipMedia> media = ClipMedia::open(path);
    if (!media)
        return {};
    const double duration = media->duration();
    if (!std::isfinite(duration) || duration <= 0)
        return {};
    ClipSearch search(*media, start, duration);
    QList<ClockSync::Shot> found;
    for (double probe : probeTimes(duration, window)) {
        // The probe's own reading is dropped: readAround() covers that moment again and is the one
        // place that appends shots and marks frames.
        if (!search.read(probe))
            continue;
        search.readAround(probe, found);
        if (found.size() >= enoughReadings)
            break;
    }
    return found;
}

QList<Clip> searched(const QList<Clip> &clips)
{
    if (clips.size() <= 4)
        return clips;
    // Of six clips these are 0, 1, 4 and 5. More than four clips guarantee four different indexes.
    return {clips[0], clips[1], clips[clips.size() - 2], clips[clips.size() - 1]};
}

namespace {

// Runs on a thread of its own. A clip without a start, a reading or an offset gives none and
// simply drops out of the result.
std::optional<Entry> entryOf(const Clip &clip)
{
    const std::optional<QDateTime> start = clipStart(clip.info);
    if (!start)
        return std::nullopt;
    const QList<ClockSync::Shot> shots = readings(clip.path, *start, searchWindow);
    if (shots.isEmpty())
        return std::nullopt;
    const std::optional<double> offset = ClockSync::offset(shots, QTimeZone::systemTimeZone());
    if (!offset)
        return std::nullopt;
    return Entry{clip.info.file, shots.first().camera, *offset, int(shots.size())};
}

} // namespace

std::optional<Result> find(const QList<Clip> &clips)
{
    // Each clip's search decodes a file of its own: the clips are searched at once.
    std::vector<std::future<std::optional<Entry>>> searches;
    for (const Clip &clip : searched(clips))
        searches.push_back(std::async(std::launch::async, entryOf, clip));
    QList<Entry> entries;
    // Results are taken in the order the searches were started, not the order they finish, which
    // the tie rule below relies on. get() also rethrows what a search threw.
    for (std::future<std::optional<Entry>> &search : searches) {
        if (const std::optional<Entry> entry = search.get())
            entries.append(*entry);
    }
    if (entries.isEmpty())
        return std::nullopt;
    // Ties keep the earlier clip of the list, both ways.
    const auto byTime = [](const Entry &a, const Entry &b) { return a.at < b.at; };
    const Entry &first = *std::min_element(entries.begin(), entries.end(), byTime);
    const Entry &last = *std::max_element(entries.begin(), entries.end(), byTime);
    Result result;
    // Offset, time and clip all come from the earliest entry, not from an average, so the drift
    // counts from that moment.
    result.offset = first.offset;
    result.at = first.at;
    result.clip = first.file;
    for (const Entry &entry : entries)
        result.frames += entry.frames;
    // A single entry is both first and last, which makes this 0 and leaves the drift unset. An
    // offset of 2.0 s that is 2.5 s two hours later gives 0.5 / 7200 * 3600 = 0.25 s per hour.
    const double apart = double(first.at.msecsTo(last.at)) / 1000;
    if (apart >= driftSpan)
        result.driftPerHour = (last.offset - first.offset) / apart * 3600;
    return result;
}

QJsonObject Result::toJson() const
{
    QJsonObject json{{"offset", offset}, {"at", at.toUTC().toString(Qt::ISODateWithMs)}, {"clip", clip}, {"frames", frames}};
    if (driftPerHour)
        json.insert("driftPerHour", *driftPerHour);
    return json;
}

std::optional<Result> Result::fromJson(const QJsonObject &json)
{
    // These four are required. A drift of the wrong type is treated further down as if it were
    // absent.
    if (!json.value("offset").isDouble() || !json.value("at").isString() || !json.value("clip").isString()
        || !json.value("frames").isDouble())
        return std::nullopt;
    Result result;
    result.offset = json.value("offset").toDouble();
    result.at = QDateTime::fromString(json.value("at").toString(), Qt::ISODateWithMs);
    if (!result.at.isValid())
        return std::nullopt;
    result.clip = json.value("clip").toString();
    result.frames = json.value("frames").toInt();
    if (json.value("driftPerHour").isDouble())
        result.driftPerHour = json.value("driftPerHour").toDouble();
    return result;
}

} // namespace VideoClock
