/*
 * Formats one optional date by keyword. dateParts() looks a keyword up in the pattern table and
 * hands the pattern to fmt(), apart from two keywords that it answers itself. iptcDateValue()
 * first translates an IPTC name to such a keyword and then goes the same way. An absent date gives
 * none on each of these paths, so callers need not test for it.
 */
#include "KorveloCore/Metadata/Templates/Variables.h"

#include "KorveloCore/Support/DateText.h"

// Dates as the date keywords show them: Unicode date patterns read with "en_US_POSIX",
// so month and day names stay English and digits stay ASCII whatever the user's locale,
// in the current time zone; only "date" follows the user's own short style.

namespace Variables {

namespace {

constexpr const char *posix = "en_US_POSIX";

// For 5 March 2024 at 14:07:09, "datesort" gives "20240305", "hour" "2", "hour0" "02", "hour24"
// "14" and "timesort" "140709". Small "h" counts to twelve and capital "H" to twenty-four; capital
// "M" is the month, small "m" the minute.
const QHash<QString, QString> &patterns()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("datemil"), QStringLiteral("d MMM yyyy")},
        {QStringLiteral("datesort"), QStringLiteral("yyyyMMdd")},
        {QStringLiteral("datesortdash"), QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("year2"), QStringLiteral("yy")},
        {QStringLiteral("year4"), QStringLiteral("yyyy")},
        {QStringLiteral("month"), QStringLiteral("M")},
        {QStringLiteral("month0"), QStringLiteral("MM")},
        {QStringLiteral("monthname"), QStringLiteral("MMMM")},
        {QStringLiteral("monthname3"), QStringLiteral("MMM")},
        {QStringLiteral("day"), QStringLiteral("d")},
        {QStringLiteral("day0"), QStringLiteral("dd")},
        {QStringLiteral("dow"), QStringLiteral("EEEE")},
        {QStringLiteral("dow3"), QStringLiteral("EEE")},
        {QStringLiteral("hour"), QStringLiteral("h")},
        {QStringLiteral("hour0"), QStringLiteral("hh")},
        {QStringLiteral("hour24"), QStringLiteral("HH")},
        {QStringLiteral("minute"), QStringLiteral("mm")},
        {QStringLiteral("second"), QStringLiteral("ss")},
        {QStringLiteral("ampm"), QStringLiteral("a")},
        {QStringLiteral("time"), QStringLiteral("HH:mm:ss")},
        {QStringLiteral("timesort"), QStringLiteral("HHmmss")},
        {QStringLiteral("timesortdash"), QStringLiteral("HH-mm-ss")},
        {QStringLiteral("timesortlong"), QStringLiteral("HHmmssSSS")},
    };
    return table;
}

} // namespace

std::optional<QString> fmt(const std::optional<QDateTime> &date, const QString &pattern)
{
    if (!date)
        return std::nullopt;
    return DateText::format(*date, pattern, posix);
}

std::optional<QString> apMonth(const std::optional<QDateTime> &date)
{
    static const char *const months[] = {"Jan.", "Feb.", "March", "April", "May", "June",
                                         "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};
    // Reading the month through fmt() keeps it in the same time zone as the other keywords. March
    // gives "3" and so months[2]. An absent date ends up as the empty text, which toInt() turns
    // into 0, and the range check refuses it.
    const int month = fmt(date, QStringLiteral("M")).value_or(QString()).toInt();
    if (month < 1 || month > 12)
        return std::nullopt;
    return QString::fromLatin1(months[month - 1]);
}

std::optional<QString> dateParts(const QString &keyword, const std::optional<QDateTime> &date)
{
    if (!date)
        return std::nullopt;
    // These two have no entry in the pattern table, so they must be answered before the lookup.
    if (keyword == QLatin1String("date"))
        return DateText::shortDate(*date);
    if (keyword == QLatin1String("monthnameap"))
        return apMonth(date);
    const auto pattern = patterns().constFind(keyword);
    if (pattern == patterns().constEnd())
        return std::nullopt;
    return fmt(date, *pattern);
}

std::optional<QString> iptcDateValue(const QString &name, const std::optional<QDateTime> &date)
{
    // The "xx" adds the zone offset without a colon: 14:07:09 two hours ahead of UTC gives
    // "140709+0200", and UTC itself gives "+0000".
    if (name == QLatin1String("iptctime"))
        return fmt(date, QStringLiteral("HHmmssxx"));
    const auto keyword = iptcDateParts().constFind(name);
    if (keyword == iptcDateParts().constEnd())
        return std::nullopt;
    return dateParts(*keyword, date);
}

} // namespace Variables
