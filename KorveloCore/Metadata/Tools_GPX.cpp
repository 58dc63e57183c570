/*
 * Streams a GPX file once and gathers its timed points. An opening point tag takes the coordinates
 * from its attributes and clears elevation and time, the closing tags of the child elements fill
 * those in, and the closing point tag stores the point if it is complete. The final sort gives
 * locate the time order its search needs.
 */
#include "KorveloCore/Metadata/Tools.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace Tools {

namespace {

std::optional<double> number(QStringView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// An internet date-time: a time without a zone can't be placed on a track, whose times
// are instants, so it is no time.
std::optional<QDateTime> instant(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?(Z|[+-]\\d\\d:\\d\\d)$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    // The pattern checks only the shape, so a month 13 is caught by isValid.
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

bool isPoint(QStringView name)
{
    return name == u"trkpt" || name == u"rtept" || name == u"wpt";
}

} // namespace

std::vector<TrackPoint> parseGPX(const QByteArray &gpx)
{
    QXmlStreamReader reader(gpx);
    // A DTD's entities could blow a small file up to gigabytes; GPX needs none.
    reader.setEntityExpansionLimit(1024);
    std::vector<TrackPoint> points;
    std::optional<double> lat, lon, ele;
    std::optional<QDateTime> time;
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Text starts afresh at each opening tag, so blanks between elements don't run into a
            // number or time.
            text.clear();
            if (isPoint(reader.qualifiedName())) {
                lat = number(reader.attributes().value(QStringLiteral("lat")));
                lon = number(reader.attributes().value(QStringLiteral("lon")));
                // Without this, a point lacking its own elevation or time would take over the
                // previous point's, or a time from the file's header.
                ele.reset();
                time.reset();
            }
            break;
        case QXmlStreamReader::Characters:
            // Appended because the reader may deliver one element's text in several pieces.
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = reader.qualifiedName();
            if (name == u"ele")
                ele = number(text);
            else if (name == u"time")
                time = instant(text.trimmed());
            else if (isPoint(name) && lat && lon && time)
                points.push_back(TrackPoint{*time, *lat, *lon, ele});
            break;
        }
        default:
            break;
        }
    }
    // Times compare as instants, so 13:30+01:00 sorts before 13:00Z.
    std::stable_sort(points.begin(), points.end(),
                     [](const TrackPoint &a, const TrackPoint &b) { return a.time < b.time; });
    return points;
}

} // namespace Tools
