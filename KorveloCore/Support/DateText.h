#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

// Dates as text through Unicode date patterns ("yyyy-MM-dd", "d MMMM yyyy", "HHmmss"),
// read with the pattern letters of the Unicode standard rather than Qt's own, in a named
// locale ("en_GB", "en_US_POSIX") and in the process's time zone as it is at the call
// (the TZ variable included), with that zone's offset at the moment in question.
// Safe from any thread.
namespace DateText {

// Gives the empty text when the pattern cannot be used.
QString format(const QDateTime &moment, const QString &pattern, const char *locale);

// The pattern in the locale of dates that the environment sets (as shortDate).
QString formatForUser(const QDateTime &moment, const QString &pattern);

// The day key that ingest folders, project shoots and settings share: "yyyy-MM-dd" in the
// POSIX locale, written and read.
QString day(const QDateTime &moment);
// "st", "nd", "rd" or "th" after a day of the month in English: 1st, 12th, 22nd.
QString ordinalSuffix(int day);
std::optional<QDateTime> parseDay(const QString &text);

// The dates every window shows go through these, so that they follow the desktop's locale
// alike.
// The user's short date style without a time ("5/8/24" in the United States, "08.05.24"
// in Germany), in the locale of dates that the environment sets (LC_ALL, else LC_TIME,
// else LANG; the C and POSIX locales, which name no language, read as British English,
// the program's own: "08/05/2024").
QString shortDate(const QDateTime &moment);
// The user's medium styles, in the same locale: the date alone ("Jun 15, 2024") and the
// time alone ("2:30:05 PM").
QString mediumDate(const QDateTime &moment);
QString mediumTime(const QDateTime &moment);
// Both in the locale's own combination of the two ("Jun 15, 2024, 2:30:05 PM").
QString mediumDateTime(const QDateTime &moment);
// The short date with the medium time, where room is scarce ("6/15/24, 2:30:05 PM").
QString shortDateTime(const QDateTime &moment);
// The fields `skeleton` names in Unicode's letters, in the order, punctuation and clock
// the same locale gives them: "jm" is "14:30" in Britain and "2:30 PM" in the United
// States, "EEEdMMM" "Fri 14 Jun" and "Fri, Jun 14", "yMMMd" "14 Jun 2024" and
// "Jun 14, 2024".
QString forUser(const QDateTime &moment, const QString &skeleton);
// The hour and minute ("jm"), as clocks beside a task or a time range show them.
QString hourAndMinute(const QDateTime &moment);
// The same locale's pattern for `skeleton` as a display format of Qt's date and time
// editors ("dd/MM/yyyy, HH:mm" in Britain for "yMdjm").
QString qtFormatForUser(const QString &skeleton);
// The ICU name of that locale ("de_DE"; "en_GB" on a desktop that names no language).
std::string userLocale();

// The whole text must match the pattern; fields the pattern lacks take their start
// (a day pattern gives local midnight).
std::optional<QDateTime> parse(const QString &text, const QString &pattern, const char *locale);

} // namespace DateText
