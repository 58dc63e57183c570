/*
 * Gathers what a clip says of itself from one opened media file: length, creation date, displayed
 * size, make and model. The RICOH note is looked up by a separate read of the path. Dates and
 * names come from one metadata list, searched by key, and whatever is absent leaves its field at
 * the initial value.
 */
#include "KorveloCore/Media360/Video.h"

#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/Theta360.h"

#include <QRect>
#include <QRegularExpression>

#include <cmath>

namespace Video {

namespace {

// QuickTime's own date, with the zone it was recorded in, before the movie header's.
const QStringList creationKeys = {QStringLiteral("com.apple.quicktime.creationdate"), QStringLiteral("creation_time")};

// An ISO 8601 date; FFmpeg writes microseconds, of which Qt reads only milliseconds.
QDateTime isoDate(const QString &text)
{
    // Keeps three digits of the fraction and drops the rest: .123456 becomes .123.
    static const QRegularExpression finerThanMilliseconds(QStringLiteral("(\\.\\d{3})\\d+"));
    return QDateTime::fromString(text.trimmed().replace(finerThanMilliseconds, QStringLiteral("\\1")), Qt::ISODateWithMs);
}

std::optional<QDateTime> creationDate(const QList<std::pair<QString, QString>> &metadata)
{
    // The keys form the outer loop, so their order decides, wherever the items stand in the file.
    // A date that can't be parsed doesn't end the search; the next match is tried.
    for (const QString &wanted : creationKeys) {
        for (const auto &[key, value] : metadata) {
            if (key != wanted)
                continue;
            if (const QDateTime date = isoDate(value); date.isValid())
                return date.toUTC();
        }
    }
    return std::nullopt;
}

QString trimmed(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// The first value of any of `keys` that is not empty once trimmed.
QString firstOf(const QList<std::pair<QString, QString>> &metadata, const QStringList &keys)
{
    // Here the file's own order decides among the keys, unlike in creationDate.
    for (const auto &[key, value] : metadata) {
        if (keys.contains(key) && !trimmed(value).isEmpty())
            return trimmed(value);
    }
    return {};
}

} // namespace

Facts facts(const QString &path)
{
    Facts facts;
    const std::unique_ptr<MediaFile> file = MediaFile::open(path);
    if (!file)
        return facts;
    facts.seconds = file->duration();
    const QList<std::pair<QString, QString>> metadata = file->metadata();
    facts.created = creationDate(metadata);
    if (!file->videoTracks().isEmpty()) {
        const MediaFile::VideoTrack &track = file->videoTracks().first();
        // The bounding rectangle of the turned picture gives its size: a quarter turn makes 1920 x
        // 1080 into 1080 x 1920. Where the turn moves the picture doesn't matter.
        const QRectF shown = track.upright().mapRect(QRectF(QPointF(0, 0), QSizeF(track.naturalSize)));
        facts.width = int(std::lround(std::abs(shown.width())));
        facts.height = int(std::lround(std::abs(shown.height())));
    }
    facts.theta = Theta360::hasMakersNote(path);
    facts.make = firstOf(metadata, makeKeys());
    facts.model = firstOf(metadata, modelKeys());
    return facts;
}

} // namespace Video
