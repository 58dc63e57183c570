#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

const QString precisePrefix = QStringLiteral("KVCLOCK:");
const QString wholeSecondPrefix = QStringLiteral("KVCLOCKS:");

// A decimal integer as the clock text writes it, read strictly: one optional sign and
// digits only, within 64 bits. (QString's own conversion forgives white space.)
std::optional<qint64> strictInteger(QStringView text)
{
    const QStringView digits = text.startsWith(u'+') || text.startsWith(u'-') ? text.sliced(1) : text;
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 zoneOffset(const QTimeZone &zone, const QDateTime &instant)
{
    return zone.offsetFromUtc(instant);
}

} // namespace

namespace ClockSync {

QString payload(const QDateTime &instant, bool hundredths, const QTimeZone &zone)
{
    // The instant holds whole milliseconds, so the precise form needs no rounding; the
    // whole-second form counts down to the second at or below, before 1970 too.
    const qint64 milliseconds = instant.toMSecsSinceEpoch();
    const qint64 count = hundredths ? milliseconds
                                    : milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    return (hundredths ? precisePrefix : wholeSecondPrefix) + QString::number(count) + u':'
        + QString::number(zoneOffset(zone, instant));
}

std::optional<Reading> parse(const QString &text)
{
    // The whole-second prefix first: the precise one is not its prefix, but a text is
    // only ever read as one form.
    const bool wholeSecond = text.startsWith(wholeSecondPrefix);
    if (!wholeSecond && !text.startsWith(precisePrefix))
        return std::nullopt;
    const QList<QStringView> pieces =
        QStringView(text).sliced((wholeSecond ? wholeSecondPrefix : precisePrefix).size()).split(u':');
    const std::optional<qint64> count = strictInteger(pieces.first());
    if (!count)
        return std::nullopt;
    Reading reading;
    reading.wholeSecond = wholeSecond;
    if (pieces.size() > 1) {
        reading.utcOffset = strictInteger(pieces[1]);
        if (!reading.utcOffset)
            return std::nullopt;
    }
    // Whole seconds beyond what an instant holds in milliseconds (some 292 million years)
    // name no time a clock could show.
    constexpr qint64 largestSeconds = std::numeric_limits<qint64>::max() / 1000;
    if (wholeSecond && (*count > largestSeconds || *count < -largestSeconds))
        return std::nullopt;
    reading.time = QDateTime::fromMSecsSinceEpoch(wholeSecond ? *count * 1000 : *count, Qt::UTC);
    if (!reading.time.isValid())
        return std::nullopt;
    return reading;
}

QDateTime shift(const QDateTime &camera, double seconds, const QTimeZone &zone)
{
    // Resolved once more with the offset in force at the first estimate: one correction
    // step carries the wall-clock reading across a change of daylight saving time.
    const qint64 wall = camera.toMSecsSinceEpoch() + zoneOffset(zone, camera) * 1000 + std::llround(seconds * 1000.0);
    const QDateTime estimate = QDateTime::fromMSecsSinceEpoch(wall - zoneOffset(zone, camera) * 1000, Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(wall - zoneOffset(zone, estimate) * 1000, Qt::UTC);
}

} // namespace ClockSync
