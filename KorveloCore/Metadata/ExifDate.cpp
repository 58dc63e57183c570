#include "KorveloCore/Metadata/ExifDate.h"

#include <QTimeZone>

namespace ExifDate {

std::optional<QDateTime> parse(const QString &text)
{
    // Fixed once, like a shared formatter made on first use: a later change of the
    // machine's zone does not move dates already being compared within one run.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    if (text.size() != 19)
        return std::nullopt;
    const QDate date = QDate::fromString(text.first(10), QStringLiteral("yyyy:MM:dd"));
    const QTime time = QTime::fromString(text.sliced(10), QStringLiteral(" HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime local(date, time, zone);
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

} // namespace ExifDate
