/*
 * Reads a clip's facts through ClipMedia and carries them to JSON and back. read() opens the clip
 * once and asks small helpers for each fact; each helper tries its sources in order of preference
 * and answers none when all fail. Only a missing duration makes read() give up. The JSON side
 * draws the same line: required members decide whether there is a record at all, optional ones are
 * left out when unset.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include "KorveloCore/Ingest/Cards/ClipMedia.h"
#include "KorveloCore/Support/FileName.h"

#include <QHash>
#include <QJsonValue>

#include <cmath>

namespace VideoProject {

namespace {

// QuickTime's own creation date keeps the camera's zone; FFmpeg's creation time, from
// the movie header, is UTC only.
std::optional<QDateTime> recordingTime(const ClipMedia &clip)
{
    for (const char *key : {"com.apple.quicktime.creationdate", "creation_time"}) {
        const std::optional<QString> text = clip.tag(key);
        if (!text)
            continue;
        const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
        // Text that does not parse as a date moves on to the next key instead of ending the
        // search.
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<QString> modelOf(const ClipMedia &clip)
{
    for (const char *key : {"com.apple.quicktime.model", "model"}) {
        const std::optional<QString> model = clip.tag(key);
        // A blank model counts as missing, so the next key gets its turn.
        if (model && !model->trimmed().isEmpty())
            return model->trimmed();
    }
    return std::nullopt;
}

std::optional<QString> startTimecode(ClipMedia &clip)
{
    // A timecode sample settles the matter: if timecode() refuses its numbers, the answer is none
    // and the tag is not consulted.
    if (const std::optional<ClipMedia::TimecodeSample> sample = clip.timecodeSample())
        return timecode(sample->frame, sample->quanta, sample->dropFrame);
    return clip.tag("timecode");
}

// Pixel counts beyond any real picture stand for no size.
int dimension(int pixels)
{
    // Negative counts are taken by their magnitude; from 1048576 on the answer is 0.
    return std::abs(pixels) < (1 << 20) ? std::abs(pixels) : 0;
}

QString isoText(const QDateTime &date)
{
    // Writing UTC keeps the instant but not the zone the camera stated.
    return date.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> dateMember(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QString> textMember(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

std::optional<ClipInfo> ClipInfo::read(const QString &path)
{
    const std::unique_ptr<ClipMedia> clip = ClipMedia::open(path);
    if (!clip)
        return std::nullopt;
    ClipInfo info;
    info.file = FileName::name(path);
    info.seconds = clip->duration();
    // Checked before the other facts are gathered, because without a positive duration there is no
    // record.
    if (!std::isfinite(info.seconds) || info.seconds <= 0)
        return std::nullopt;
    if (const std::optional<ClipMedia::VideoFacts> video = clip->video()) {
        // 0 stands for no known rate, whether the stream states none or nonsense.
        info.fps = std::isfinite(video->rate) && video->rate > 0 ? video->rate : 0;
        info.width = dimension(video->size.width());
        info.height = dimension(video->size.height());
        info.codec = video->code ? codecName(*video->code) : video->codecName;
    }
    info.timecode = startTimecode(*clip);
    info.recorded = recordingTime(*clip);
    info.model = modelOf(*clip);
    return info;
}

QString ClipInfo::codecName(std::uint32_t code)
{
    static const QHash<QString, QString> names = {
        {"avc1", "H.264"},        {"hvc1", "HEVC"},         {"hev1", "HEVC"},          {"apcn", "ProRes 422"},
        {"apch", "ProRes 422 HQ"}, {"apcs", "ProRes 422 LT"}, {"apco", "ProRes 422 Proxy"}, {"ap4h", "ProRes 4444"},
        {"ap4x", "ProRes 4444 XQ"}, {"aprn", "ProRes RAW"},   {"aprh", "ProRes RAW HQ"},  {"xavc", "XAVC"},
    };
    // Taken from the top byte down: 0x61766331 becomes "avc1".
    QByteArray characters;
    for (int shift = 24; shift >= 0; shift -= 8)
        characters.append(char(code >> shift & 0xff));
    if (std::any_of(characters.begin(), characters.end(), [](char c) { return uchar(c) > 0x7f; }))
        return QStringLiteral("?");
    const QString text = QString::fromLatin1(characters);
    // The lookup uses all four characters; trimming is only for codes outside the table, so "raw "
    // would read "raw".
    return names.value(text, text.trimmed());
}

QString ClipInfo::length() const
{
    const double rounded = std::round(seconds);
    // The limit keeps the cast to a whole number defined; anything beyond it, or not finite, shows
    // as "0:00". 74.6 seconds round to 75 and give "1:15".
    const long long whole = std::isfinite(rounded) && std::abs(rounded) < 9e18 ? std::llabs((long long)rounded) : 0;
    if (whole < 3600)
        return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
    return QString::asprintf("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
}

std::optional<QString> timecode(std::int64_t frame, int quanta, bool dropFrame)
{
    if (quanta <= 0 || frame < 0)
        return std::nullopt;
    if (dropFrame && (quanta == 30 || quanta == 60)) {
        // Drop-frame counting skips the first k frame numbers of every minute except each
        // tenth, so a real frame count gains 9k numbers per ten minutes.
        const std::int64_t dropped = quanta / 15;
        // At 30 frames a second 2 numbers are dropped a minute, so ten minutes hold 18000 - 18 =
        // 17982 real frames. Frame 17982 gains 18 and reads "00:10:00;00".
        const std::int64_t perTenMinutes = 600 * quanta - 9 * dropped;
        const std::int64_t tens = frame / perTenMinutes;
        const std::int64_t rest = frame % perTenMinutes;
        frame += 9 * dropped * tens;
        // The first of the ten minutes drops nothing and is longer by `dropped` frames, which is
        // why that is subtracted before dividing by the length of the others. Frame 1799 stays
        // "00:00:59;29"; frame 1800 gains 2 and reads "00:01:00;02".
        if (rest > dropped)
            frame += dropped * ((rest - dropped) / (60 * quanta - dropped));
    }
    const std::int64_t seconds = frame / quanta;
    // At other rates `dropFrame` changes only the separator, not the count.
    return QString::asprintf("%02lld:%02lld:%02lld%s%02lld", (long long)(seconds / 3600 % 24), (long long)(seconds / 60 % 60),
                             (long long)(seconds % 60), dropFrame ? ";" : ":", (long long)(frame % quanta));
}

QJsonObject ClipInfo::toJson() const
{
    QJsonObject json{{"file", file}, {"seconds", seconds}, {"fps", fps}, {"width", width}, {"height", height}, {"codec", codec}};
    // Unset facts are left out rather than written as null, and fromJson() reads a missing member
    // as unset.
    if (timecode)
        json.insert("timecode", *timecode);
    if (recorded)
        json.insert("recorded", isoText(*recorded));
    if (model)
        json.insert("model", *model);
    if (trueStart)
        json.insert("trueStart", isoText(*trueStart));
    return json;
}

std::optional<ClipInfo> ClipInfo::fromJson(const QJsonObject &json)
{
    // A record lacking one of these, or holding it as text, is refused as a whole, so no clip
    // comes back with a made-up zero.
    for (const char *number : {"seconds", "fps", "width", "height"}) {
        if (!json.value(number).isDouble())
            return std::nullopt;
    }
    if (!json.value("file").isString() || !json.value("codec").isString())
        return std::nullopt;
    ClipInfo info;
    info.file = json.value("file").toString();
    info.seconds = json.value("seconds").toDouble();
    info.fps = json.value("fps").toDouble();
    info.width = json.value("width").toInt();
    info.height = json.value("height").toInt();
    info.codec = json.value("codec").toString();
    // An optional member of the wrong type, or a date that does not parse, leaves just that fact
    // unset.
    info.timecode = textMember(json, "timecode");
    info.recorded = dateMember(json, "recorded");
    info.model = textMember(json, "model");
    info.trueStart = dateMember(json, "trueStart");
    return info;
}

} // namespace VideoProject
