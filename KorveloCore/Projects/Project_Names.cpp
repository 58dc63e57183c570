/*
 * Turns names and dates into folder names and labels, and reads a shoot back from its folder name.
 * User text loses its separators on the way, so a "/" in a delivery name divides a day heading
 * from a folder. Shoot::folderName and Shoot::fromFolderName are a pair: the order and widths one
 * writes are what the other cuts apart.
 */
#include "KorveloCore/Projects/Project.h"

#include "KorveloCore/Projects/DayHeading.h"
#include "KorveloCore/Support/DateText.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Settings/Defaults.h"

#include <QRegularExpression>

namespace {

// A user's text as one folder name: no "/" or ":" (both are separators somewhere), no
// control characters.
QString cleanName(const QString &text)
{
    QString name;
    for (const QChar c : text) {
        if (c == u'/' || c == u':')
            name += u'-';
        else if (c.category() != QChar::Other_Control)
            name += c;
    }
    return UnicodeText::trimSpaces(name);
}

// The day `count` days after `date` on the local calendar; `date` itself when out of range.
QDateTime daysAfter(const QDateTime &date, qint64 count)
{
    const QDateTime later = date.toLocalTime().addDays(count);
    return later.isValid() ? later : date;
}

} // namespace

// An unset preference, like any value but "iso", means the day-month form of dateText.
bool Project::isoFolderDates()
{
    return Defaults::standard().stringValue(dateStyleKey) == QStringLiteral("iso");
}

QString Project::dateText(const QDateTime &date)
{
    return DateText::format(date, QStringLiteral("dd-MMM-yyyy"), "en_GB");
}

QString Project::folderDate(const QDateTime &date, bool iso)
{
    return iso ? DateText::day(date) : dateText(date);
}

// With addDate only letters and digits survive: "Anna & Tom" on 4 June 2024 gives
// "AnnaTom_04-Jun-2024", or the date alone if nothing is left. Without it the result can be empty,
// for instance for "...".
QString Project::folderName(const QString &name, const QDateTime &date, bool addDate, bool iso)
{
    if (addDate) {
        QString kept;
        for (const QChar c : name) {
            if (c.isLetterOrNumber())
                kept += c;
        }
        return kept.isEmpty() ? folderDate(date, iso) : kept + u'_' + folderDate(date, iso);
    }
    QString cleaned = cleanName(name);
    // Leading dots would hide the folder on Unix systems. Removing them can expose a space, as in
    // ". Smith", so the name is trimmed again.
    while (cleaned.startsWith(u'.'))
        cleaned.remove(0, 1);
    return UnicodeText::trimSpaces(cleaned);
}

// One match anywhere in the name is enough: a year such as 2024, numbers joined as in "4.6", or a
// day before a month as in "12 June".
bool Project::looksDated(const QString &name)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("(19|20)\\d\\d")),
        QRegularExpression(QStringLiteral("\\d{1,2}[./-]\\d{1,2}([./-]\\d{2,4})?")),
        QRegularExpression(QStringLiteral("(?i)\\b\\d{1,2}\\s*(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)")),
    };
    return std::any_of(std::begin(patterns), std::end(patterns), [&](const QRegularExpression &pattern) {
        return pattern.match(name).hasMatch();
    });
}

// Day 1 is firstDay itself. From 30 May, day 3 falls on 1 June and gives "Day 3 - 1st".
QString Project::dayLabel(qint64 day, const QDateTime &firstDay)
{
    const int dayOfMonth = daysAfter(firstDay, day - 1).date().day();
    return QStringLiteral("Day %1 - %2%3").arg(day).arg(dayOfMonth).arg(DateText::ordinalSuffix(dayOfMonth));
}

// Each line becomes a numbered folder name, and a day heading starts the numbers again. In
// "AnnaTom_04-Jun-2024" the date is cut off, so "Teaser/Reel" as the first line gives
// "01_AnnaTom_Teaser-Reel", with "Day 1 - 4th/" in front if a heading for day 1 came before it.
QStringList Project::deliveryNames(const QStringList &lines, const QString &folderName, const QDateTime &firstDay)
{
    // The day-month date of a folder name; "en_GB" abbreviates September to four letters.
    static const QRegularExpression trailingDate(QStringLiteral("_\\d{2}-[A-Za-z]{3,4}-\\d{4}$"));
    QString base = folderName;
    base.remove(trailingDate);
    QStringList names;
    QString currentHeading;
    int counter = 1;
    for (const QString &untrimmed : lines) {
        const QString line = UnicodeText::trimSpaces(untrimmed);
        if (line.isEmpty())
            continue;
        if (const std::optional<qint64> day = DayHeading::day(line)) {
            currentHeading = dayLabel(*day, firstDay);
            counter = 1;
            continue;
        }
        QString name = QStringLiteral("%1_").arg(counter, 2, 10, QLatin1Char('0'));
        if (!base.isEmpty())
            name += base + u'_';
        // tidy splits names at "/", so one typed by the user must not remain.
        name += QString(line).replace(u'/', u'-');
        names.append(currentHeading.isEmpty() ? name : currentHeading + u'/' + name);
        ++counter;
    }
    return names;
}

// A count of 0 or less is treated as one day, giving firstDay.
QDateTime Project::lastDay() const
{
    return daysAfter(firstDay, std::max<qint64>(days - 1, 0)).toUTC();
}

QString Project::datesText() const
{
    const QString full = QStringLiteral("d MMM yyyy");
    if (days < 2)
        return DateText::formatForUser(firstDay, full);
    const QDate first = firstDay.toLocalTime().date();
    const QDate last = lastDay().toLocalTime().date();
    const bool sameYear = first.year() == last.year();
    const bool sameMonth = sameYear && first.month() == last.month();
    // The start leaves out what it shares with the end: 3 to 5 June needs only "d", 30 May to 1
    // June "d MMM", and a range over New Year the full date.
    const QString startPattern = sameMonth ? QStringLiteral("d") : sameYear ? QStringLiteral("d MMM") : full;
    const QString separator = sameMonth ? QStringLiteral("\u2013") : QStringLiteral(" \u2013 ");
    return DateText::formatForUser(firstDay, startPattern) + separator + DateText::formatForUser(lastDay(), full)
        + QStringLiteral(" (%1 days)").arg(days);
}

QString Project::Shoot::folderName() const
{
    const QString cleaned = cleanName(clients);
    QString name = DateText::day(date) + u' ' + (cleaned.isEmpty() ? QStringLiteral("Clients") : cleaned);
    // "Wedding" is left unsaid, and fromFolderName takes a name without a kind to mean it.
    if (kind != QStringLiteral("Wedding"))
        name += u' ' + kind;
    return name;
}

// Reads ten characters as the day, skips one, and takes the rest as clients and kind. The name
// doesn't carry the second or the length, so those come from `like`. Returns nothing if the day
// cannot be read.
std::optional<Project::Shoot> Project::Shoot::fromFolderName(const QString &name, const QUuid &id, const Shoot &like)
{
    const std::optional<QDateTime> day = DateText::parseDay(name.left(10));
    if (!day)
        return std::nullopt;
    Shoot shoot{id, *day, name.mid(11), QStringLiteral("Wedding"), like.second, like.days};
    for (const QString &kind : kinds()) {
        if (kind != QStringLiteral("Wedding") && shoot.clients.endsWith(u' ' + kind)) {
            // The extra 1 is the space before the kind.
            shoot.clients.chop(kind.size() + 1);
            shoot.kind = kind;
        }
    }
    return shoot;
}
