#include "KorveloCore/Metadata/ExifDate.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace ExifDate {

namespace {

std::optional<QDateTime> wallClock(QDate date, QTime time)
{
    // Fixed once, like a shared formatter made on first use: a later change of the
    // machine's zone does not move dates already being compared within one run.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime local(date, time, zone);
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

} // namespace

std::optional<QDateTime> parse(const QString &text)
{
    if (text.size() != 19)
        return std::nullopt;
    return wallClock(QDate::fromString(text.first(10), QStringLiteral("yyyy:MM:dd")),
                     QTime::fromString(text.sliced(10), QStringLiteral(" HH:mm:ss")));
}

std::optional<Reading> parseXmp(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?(?:Z|[+-]\\d{2}:\\d{2})?)?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    auto number = [&](int group) { return match.captured(group).toInt(); };
    const auto date = wallClock(QDate(number(1), number(2), number(3)), QTime(number(4), number(5), number(6)));
    if (!date)
        return std::nullopt;
    const QString fraction = match.captured(7);
    return Reading{*date, fraction.isEmpty() ? std::nullopt : std::optional<QString>(fraction)};
}

} // namespace ExifDate
