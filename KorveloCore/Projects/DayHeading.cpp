#include "KorveloCore/Projects/DayHeading.h"

#include <QRegularExpression>

namespace DayHeading {

namespace {

const QRegularExpression &heading()
{
    static const QRegularExpression pattern(QStringLiteral("^(?i)day\\s*(\\d+)\\s*$"));
    return pattern;
}

} // namespace

bool matches(const QString &line)
{
    return heading().match(line).hasMatch();
}

std::optional<qint64> day(const QString &line)
{
    const QRegularExpressionMatch match = heading().match(line);
    if (!match.hasMatch())
        return std::nullopt;
    bool fits = false;
    const qint64 number = match.captured(1).toLongLong(&fits);
    return fits ? std::optional(number) : std::nullopt;
}

} // namespace DayHeading
