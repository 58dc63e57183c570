#include "KorveloCore/Projects/WeddingList.h"

#include "KorveloCore/Support/UnicodeText.h"

#include <algorithm>

namespace WeddingList {

namespace {

const QString header = QStringLiteral("KORVELO WEDDINGS");

// The lines after the first header, or every line without one.
QStringList readable(const QStringList &lines)
{
    const auto first = std::find_if(lines.cbegin(), lines.cend(),
                                    [](const QString &line) { return line.toUpper().startsWith(header); });
    return first == lines.cend() ? lines : QStringList(first + 1, lines.cend());
}

std::optional<QString> valueOf(const QString &line, const QString &key)
{
    if (!line.toLower().startsWith(key))
        return std::nullopt;
    return UnicodeText::trimSpaces(line.mid(key.size()));
}

QString kindOf(const QString &field)
{
    const QString lowered = field.toLower();
    for (const QString kind : {QStringLiteral("Wedding"), QStringLiteral("Engagement"), QStringLiteral("Other")}) {
        if (lowered.startsWith(kind.toLower()))
            return kind;
    }
    return field.isEmpty() ? QStringLiteral("Wedding") : QStringLiteral("Other");
}

QString secondOf(const QString &field)
{
    static const QStringList none = {QStringLiteral("none"), QStringLiteral("-"), QStringLiteral("\u2013"),
                                     QStringLiteral("n/a"), QStringLiteral("no")};
    return none.contains(field.toLower()) ? QString() : field;
}

int daysOf(const QString &field)
{
    qsizetype digits = 0;
    while (digits < field.size() && field.at(digits).isDigit())
        ++digits;
    bool isNumber = false;
    const qint64 days = field.left(digits).toLongLong(&isNumber);
    return isNumber ? int(std::clamp<qint64>(days, 1, maxDays)) : 1;
}

std::optional<Booking> bookingOf(const QString &line)
{
    QStringList fields = line.split(u'|');
    for (QString &field : fields)
        field = UnicodeText::trimSpaces(field);
    if (fields.size() < 2)
        return std::nullopt;
    const std::optional<QDateTime> date = day(fields.at(0).left(10));
    if (!date)
        return std::nullopt;
    return Booking{*date, fields.at(1), kindOf(fields.value(2)), secondOf(fields.value(3)),
                   fields.size() >= 5 ? daysOf(fields.at(4)) : 1};
}

} // namespace

QString prompt()
{
    return QStringList{
        QStringLiteral("Set up a Korvelo wedding season from what I'm sharing with you: a CRM export, a calendar, a "
                       "spreadsheet or my notes."),
        QString(),
        QStringLiteral("Rules:"),
        QStringLiteral("- One line per booked shoot: weddings, engagement or pre-wedding shoots, and any other client "
                       "shoots."),
        QStringLiteral("- Clients as I'd say them: \"Anna & Ben\" (first names; add surnames only where two bookings "
                       "would share names)."),
        QStringLiteral("- Kind is exactly one of: Wedding, Engagement, Other."),
        QStringLiteral("- Second shooter: their name if one is booked, otherwise leave it empty."),
        QStringLiteral("- The date of the shoot itself, as yyyy-mm-dd. For a wedding over more than one day, its first "
                       "day."),
        QStringLiteral("- Days: how many days the shoot runs. 1 for most; 2 or 3 for a multi-day wedding."),
        QStringLiteral("- Leave out cancelled or postponed bookings, and list them on Check lines."),
        QStringLiteral("- If a date, name or second shooter isn't certain, still include the line and add a Check line "
                       "saying what to confirm. Never guess."),
        QString(),
        QStringLiteral("Reply with a downloadable plain-text file named weddings.korvelo, and also show the same content "
                       "in one code block, in exactly this format:"),
        QString(),
        QStringLiteral("KORVELO WEDDINGS 1"),
        QStringLiteral("Name: <the season, e.g. Weddings 2027>"),
        QStringLiteral("<yyyy-mm-dd> | <clients> | <kind> | <second shooter, or nothing> | <days>"),
        QStringLiteral("Check: <one line per thing to double-check>"),
    }
        .join(u'\n');
}

std::optional<QDateTime> day(const QString &text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional(date.startOfDay()) : std::nullopt;
}

std::optional<Reply> parse(const QString &text)
{
    Reply reply;
    for (const QString &line : readable(UnicodeText::trimmedLines(text))) {
        if (line.startsWith(QStringLiteral("```")))
            continue;
        if (const std::optional<QString> name = valueOf(line, QStringLiteral("name:"))) {
            if (!name->isEmpty() && name->toLower() != QStringLiteral("unconfirmed"))
                reply.name = *name;
        } else if (const std::optional<QString> check = valueOf(line, QStringLiteral("check:"))) {
            if (!check->isEmpty())
                reply.checks.append(*check);
        } else if (line.contains(u'|')) {
            if (const std::optional<Booking> booking = bookingOf(line))
                reply.bookings.append(*booking);
        }
    }
    if (!reply.name && reply.bookings.isEmpty())
        return std::nullopt;
    return reply;
}

} // namespace WeddingList
