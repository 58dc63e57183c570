/*
 * Lays the clips of all rolls on the clock of one day and writes them as an FCPXML project.
 * fcpxml() gathers the clips that have a start, sorts them, and takes the sequence's frame from
 * their most common rate. Timeline then turns seconds into whole frames of that length, so that
 * offsets and durations fall on one grid. Each camera letter has a lane, and the clips hang from a
 * single gap as long as the sequence.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include "KorveloCore/Ingest/Cards/VideoProject_RollRecord.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace VideoProject {

namespace {

// One clip to be placed. The pointers reach into the rolls given to fcpxml(), so an entry is good
// only while that list lives unchanged; `path` is the clip's key in its roll.
struct Entry
{
    const RollRecord *roll;
    QString path;
    const ClipInfo *clip;
    QDateTime start;
};

QString xmlAttributeEscaped(QString text)
{
    return text.replace('&', "&amp;").replace('<', "&lt;").replace('"', "&quot;");
}

double roundedRate(double fps)
{
    // Three decimals make 30000/1001 and 29.97 the same number, so they count as one rate and
    // share a format.
    return std::round(fps * 1000) / 1000;
}

QString durationText(FrameDuration duration)
{
    return QStringLiteral("%1/%2s").arg(duration.value).arg(duration.timescale);
}

// The most common rate, the first met of equally common ones; 25 without any.
double commonRate(const QList<Entry> &entries)
{
    QList<std::pair<double, int>> counts;
    for (const Entry &entry : entries) {
        const double rate = roundedRate(entry.clip->fps);
        // Put as a negation so that a rate that is not a number is left out along with zero and
        // negative ones.
        if (!(rate > 0))
            continue;
        const auto found = std::find_if(counts.begin(), counts.end(), [rate](const auto &count) { return count.first == rate; });
        if (found == counts.end())
            counts.append({rate, 1});
        else
            ++found->second;
    }
    if (counts.isEmpty())
        return 25;
    return std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.second < b.second; })->first;
}

// Cameras in letter order, shortest first so Z comes before AA.
QStringList laneLetters(const QList<RollRecord> &rolls)
{
    QStringList letters;
    for (const RollRecord &roll : rolls)
        if (!letters.contains(roll.letter))
            letters.append(roll.letter);
    // Compared as plain text, AA would come before B.
    std::sort(letters.begin(), letters.end(),
              [](const QString &a, const QString &b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    return letters;
}

class Timeline
{
public:
    explicit Timeline(FrameDuration frame) : m_frame(frame) {}

    // Seconds as a whole number of sequence frames.
    QString time(double seconds) const
    {
        // With a frame of 1001/30000 s, 10 seconds are 299.7 frames, rounded to 300 and written as
        // 300300/30000s.
        const double frames = std::round(seconds * double(m_frame.timescale) / double(m_frame.value));
        // Casting an infinite or far too large double to an integer is undefined, so such a time
        // becomes 0. Below 9e15 a double still holds each whole number exactly.
        const qint64 whole = std::isfinite(frames) && std::abs(frames) < 9e15 ? qint64(frames) : 0;
        return QStringLiteral("%1/%2s").arg(whole * m_frame.value).arg(m_frame.timescale);
    }

private:
    FrameDuration m_frame;
};

QString clipUrl(const QString &root, const Entry &entry)
{
    // cleanPath() also folds the double slash that an empty folder or a root ending in a slash
    // would leave.
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + entry.roll->folder + QLatin1Char('/') + entry.path);
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

std::optional<QString> fcpxml(const QString &day, const QList<RollRecord> &rolls, const QString &root)
{
    QList<Entry> entries;
    // By reference, as the entries keep the roll's address; that of a loop copy would dangle after
    // each round.
    for (const RollRecord &roll : rolls) {
        for (auto it = roll.clips.cbegin(); it != roll.clips.cend(); ++it) {
            // The true start wins over the camera's own time. A clip with neither has no place on
            // the clock and is left out.
            const std::optional<QDateTime> start = it->trueStart ? it->trueStart : it->recorded;
            if (start)
                entries.append({&roll, it.key(), &*it, *start});
        }
    }
    if (entries.isEmpty())
        return std::nullopt;

    const double rate = commonRate(entries);
    const Timeline timeline(frameDuration(rate));
    // Stable, so clips that start at the same moment stay in the order of their rolls and paths.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.start < b.start; });
    // Local midnight of the day the earliest clip began. A clip that starts after the next
    // midnight just counts on past 24 hours.
    const QDateTime dayStart = entries.first().start.toLocalTime().date().startOfDay();
    const auto sinceDayStart = [&](const QDateTime &moment) { return double(dayStart.msecsTo(moment)) / 1000; };
    // The sequence begins on the full minute before the first clip: 09:30:42 is 34242 s, which
    // gives 34200 s, or 09:30:00.
    const double t0 = std::floor(sinceDayStart(entries.first().start) / 60) * 60;
    // The latest end is sought over all clips, as a long one that began early can outlast the last
    // to start.
    double end = t0;
    for (const Entry &entry : entries)
        end = std::max(end, sinceDayStart(entry.start) + entry.clip->seconds);
    const QString t0Text = timeline.time(t0);
    const QString length = timeline.time(end - t0);

    QString formats;
    QStringList formatIds;
    QList<std::tuple<double, int, int>> formatKeys;
    QString assets;
    QString clips;
    const QStringList letters = laneLetters(rolls);
    for (qsizetype n = 0; n < entries.size(); ++n) {
        const Entry &entry = entries[n];
        const ClipInfo &clip = *entry.clip;
        // One format serves all clips of the same rate and size. formatKeys and formatIds grow
        // together, so an index found in one holds for the other.
        const std::tuple<double, int, int> key{roundedRate(clip.fps), clip.width, clip.height};
        qsizetype format = formatKeys.indexOf(key);
        if (format < 0) {
            format = formatKeys.size();
            formatKeys.append(key);
            formatIds.append(QStringLiteral("f%1").arg(format + 1));
            // A clip of unknown rate takes the sequence's own, as a format needs a frame duration.
            formats += QStringLiteral("    <format id=\"%1\" frameDuration=\"%2\" width=\"%3\" height=\"%4\"/>\n")
                           .arg(formatIds[format], durationText(frameDuration(clip.fps > 0 ? clip.fps : rate)))
                           .arg(clip.width)
                           .arg(clip.height);
        }
        const QString id = QStringLiteral("a%1").arg(n + 1);
        // Rounded once and used for both the asset and its clip, so the clip can't ask for a frame
        // more than the asset has.
        const QString duration = timeline.time(clip.seconds);
        // The texts go in with a single arg() call: in a chain of calls, a file name holding a
        // percent sign and a digit would be taken for a placeholder.
        assets += QStringLiteral("    <asset id=\"%1\" name=\"%2\" start=\"0s\" duration=\"%3\" hasVideo=\"1\" hasAudio=\"1\" format=\"%4\">\n")
                      .arg(id, xmlAttributeEscaped(clip.file), duration, formatIds[format]);
        assets += QStringLiteral("      <media-rep kind=\"original-media\" src=\"%1\"/>\n    </asset>\n").arg(xmlAttributeEscaped(clipUrl(root, entry)));
        // A gap's children count time from the gap's start, which is T0 on the day's clock,
        // so a clip's offset there is its own time of day.
        const int lane = int(std::max<qsizetype>(0, letters.indexOf(entry.roll->letter))) + 1;
        // Lanes count from 1, as lane 0 is the spine's own: letters A, B and AA get lanes 1, 2 and
        // 3. The names go in with the last arg() call, so nothing in them is replaced afterwards.
        clips += QStringLiteral("              <asset-clip ref=\"%1\" lane=\"%2\" offset=\"%3\" name=\"%4\" start=\"0s\" duration=\"%5\"/>\n")
                     .arg(id)
                     .arg(lane)
                     .arg(timeline.time(sinceDayStart(entry.start)), xmlAttributeEscaped(entry.roll->roll + QLatin1Char(' ') + clip.file), duration);
    }

    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\">\n  <resources>\n");
    // The sequence keeps this size whatever the clips have; only its frame duration follows them.
    text += QStringLiteral("    <format id=\"seq\" frameDuration=\"%1\" width=\"1920\" height=\"1080\"/>\n").arg(durationText(frameDuration(rate)));
    // The resources stand ahead of the library, whose clips refer to them by id.
    text += formats + assets + QStringLiteral("  </resources>\n  <library>\n");
    text += QStringLiteral("    <event name=\"%1 in sync\">\n").arg(xmlAttributeEscaped(day));
    text += QStringLiteral("      <project name=\"%1 \u2013 every camera in sync\">\n").arg(xmlAttributeEscaped(day));
    text += QStringLiteral("        <sequence format=\"seq\" tcStart=\"%1\" tcFormat=\"NDF\" duration=\"%2\">\n          <spine>\n")
                .arg(t0Text, length);
    // Offset and start are both T0: the gap sits at the sequence's first timecode, and its inner
    // time runs on the day's clock.
    text += QStringLiteral("            <gap name=\"%1\" offset=\"%2\" start=\"%2\" duration=\"%3\">\n").arg(xmlAttributeEscaped(day), t0Text, length);
    text += clips;
    text += QStringLiteral("            </gap>\n          </spine>\n        </sequence>\n      </project>\n    </event>\n  </library>\n</fcpxml>\n");
    return text;
}

} // namespace VideoProject
